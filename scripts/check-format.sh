#!/usr/bin/env bash
# Fails when a C++ source or header tracked by git differs from what .clang-format makes of it, and names
# the files. Run `clang-format -i <file>` to mend one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
report=$(clang-format --dry-run "${files[@]}" 2>&1 || true)
bad=$(printf '%s\n' "$report" | grep -oE '^[^: ]+\.(cpp|h):[0-9]+:[0-9]+: (warning|error)' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "These files do not follow .clang-format (run clang-format -i on them):"
  printf '  %s\n' $bad
  exit 1
fi
echo "Format check: ${#files[@]} files follow .clang-format"
