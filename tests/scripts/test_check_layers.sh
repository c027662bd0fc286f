#!/usr/bin/env bash
# The layer check of scripts/check-layers.sh: it passes on the source tree, and on a copy of the tree with one
# planted include it fails where that include points up, sideways between two sectors or out of a folder the
# table lacks, naming the file and line; a planted include that points down passes. The source tree is only
# read.
# Usage: test_check_layers.sh SOURCE_TREE
set -euo pipefail
tree=$(realpath "$1")
check="$tree/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  sed 's/^/    /' "$work/out"
  failures=$((failures + 1))
}

if ! bash "$check" "$tree" >"$work/out" 2>&1; then fail "the source tree does not pass"; fi

mkdir "$work/copy"
cp -r "$tree/link" "$tree/configurator" "$tree/console" "$tree/platform" "$work/copy/"

# file in the copy | line planted after its first line | what the check must say ("" when it must pass)
cases=(
  'console/text/StdUtils.cpp|#include "OperationsDlg.h"|console/text/StdUtils.cpp:2: includes OperationsDlg.h (console/sequences), which console/text may not include'
  'console/link/DQX210.cpp|#include "FrameBasic.h"|console/link/DQX210.cpp:2: includes FrameBasic.h (console/frames), which console/link may not include'
  'console/programming/FrameSetDateAndTime.cpp|#include "FrameReadDateAndTime.h"|console/programming/FrameSetDateAndTime.cpp:2: includes FrameReadDateAndTime.h (console/reports), which console/programming may not include'
  'console/documents/FormInvoice.cpp|#include "FrameReceiptLines.h"|console/documents/FormInvoice.cpp:2: includes FrameReceiptLines.h (console/transactions), which console/documents may not include'
  'configurator/model/FiscalPrinter.TaxRates.Writer.h|#include "Form.Main.h"|configurator/model/FiscalPrinter.TaxRates.Writer.h:2: includes Form.Main.h (configurator/shell), which configurator/model may not include'
  'link/Communication.cpp|#include "Device.Info.h"|link/Communication.cpp:2: includes Device.Info.h (configurator/model), which link may not include'
  'link/Common.IniFile.cpp|#include "DQX210.h"|link/Common.IniFile.cpp:2: includes DQX210.h (console/link), which link may not include'
  'platform/comm-hub/CommHub.Fake.cpp|#include "Communication.h"|'
  'console/diagnostics/FrameDiagnostics.cpp|#include "FrameBasic.h"|console/diagnostics/FrameDiagnostics.cpp: folder console/diagnostics is not in the table'
  'console/frames/FrameSend.cpp|#include "StdUtils.h"|'
  'console/documents/FormReceipt.cpp|#include "FrameInvoiceOpen.h"|'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$c"
  target="$work/copy/$file"
  if [ -f "$target" ]; then
    cp "$target" "$work/original"
    sed -i "1a $line" "$target"
  else
    mkdir -p "$(dirname "$target")"
    printf '// planted\n%s\n' "$line" >"$target"
  fi
  if bash "$check" "$work/copy" >"$work/out" 2>&1; then
    [ -z "$expected" ] || fail "$file with $line passed"
  elif [ -z "$expected" ]; then
    fail "$file with $line failed"
  elif ! grep -qF "$expected" "$work/out"; then
    fail "$file with $line: the check did not say \"$expected\""
  elif [ "$(grep -c ': includes \|is not in the table' "$work/out")" -ne 1 ]; then
    fail "$file with $line: the check named more than the planted include"
  fi
  if [ -f "$work/original" ]; then mv "$work/original" "$target"; else rm -r "$(dirname "$target")"; fi
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers test: $failures of $((${#cases[@]} + 1)) checks failed"
  exit 1
fi
echo "check-layers test: the tree passes and all ${#cases[@]} planted includes are judged as the table says"
