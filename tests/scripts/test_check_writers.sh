#!/usr/bin/env bash
# The writer check of scripts/check-writers.sh: it passes on the source tree, and on a copy of the tree with
# one planted line it fails where that line writes a file outside the save helper, naming the file and line;
# a planted line that streams into the helper's device, saves into memory or opens a file to read passes, and
# an exception that no longer excuses anything fails. The source tree is only read.
# Usage: test_check_writers.sh SOURCE_TREE
set -euo pipefail
tree=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  sed 's/^/    /' "$work/out"
  failures=$((failures + 1))
}

mkdir -p "$work/copy/scripts"
cp -r "$tree/link" "$tree/configurator" "$tree/console" "$tree/platform" "$work/copy/"
cp "$tree/scripts/check-writers.sh" "$work/copy/scripts/"
check="$work/copy/scripts/check-writers.sh"

if ! bash "$tree/scripts/check-writers.sh" "$tree" >"$work/out" 2>&1; then fail "the source tree does not pass"; fi

# file in the copy | line planted after its first line | what the check must say ("" when it must pass)
cases=(
  'console/frames/FrameRTFEditor.cpp|QSaveFile planted(file);|console/frames/FrameRTFEditor.cpp:2: uses QSaveFile'
  'console/programming/FrameGraphic.cpp|#include <QSaveFile>|console/programming/FrameGraphic.cpp:2: uses QSaveFile'
  'console/programming/FramePrintoutHeader.cpp|QFile f(name); f.open(QIODevice::WriteOnly | QIODevice::Truncate);|console/programming/FramePrintoutHeader.cpp:2: opens a file for writing'
  'configurator/shell/Form.Main.cpp|log.open(QFile::Append);|configurator/shell/Form.Main.cpp:2: opens a file for writing'
  'link/Common.IniFile.cpp|FILE *f = fopen(name, "wb");|link/Common.IniFile.cpp:2: opens a file for writing'
  'console/text/StdUtils.cpp|std::ofstream out(name);|console/text/StdUtils.cpp:2: opens a file for writing'
  'console/programming/CommercialEditorForm.cpp|FSources[0].save(name, "BMP");|console/programming/CommercialEditorForm.cpp:2: saves a picture to a file'
  'console/programming/FormQRCode.cpp|FPicture->save(&raw, "PNG");|console/programming/FormQRCode.cpp:2: saves a picture to a file'
  'console/programming/FormQRCode.cpp|FPicture.save(&file.Device(), "PNG");|'
  'console/media/PDFPrinter.cpp|QPdfWriter pdf(name);|console/media/PDFPrinter.cpp:2: writes a file through a writer'
  'console/media/ImageProcessing.cpp|QImageWriter writer(FileName, "PNG");|console/media/ImageProcessing.cpp:2: writes a file through a writer'
  'console/media/PDFPrinter.cpp|printer.setOutputFileName(name);|console/media/PDFPrinter.cpp:2: writes a file through a printer'
  'console/sequences/FrameSequences.cpp|QFile::copy(from, name);|console/sequences/FrameSequences.cpp:2: copies a file'
  'console/media/PDFPrinter.cpp|QPdfWriter other(&safe.Device());|'
  'console/programming/FormQRCode.cpp|if (!f.open(QIODevice::ReadOnly)) return;|'
  'console/programming/FormQRCode.cpp|// A QSaveFile would rename a cut file.|'
  'console/programming/FramePrintoutHeaderLineViewer.cpp|p.save();|'
)
for c in "${cases[@]}"; do
  # The planted line may hold "|": it is everything between the first and the last field.
  file=${c%%|*}
  expected=${c##*|}
  line=${c#*|}
  line=${line%|*}
  target="$work/copy/$file"
  cp "$target" "$work/original"
  printf '%s\n' "$line" >"$work/line"
  sed -i "1r $work/line" "$target"
  if bash "$check" "$work/copy" >"$work/out" 2>&1; then
    [ -z "$expected" ] || fail "$file with $line passed"
  elif [ -z "$expected" ]; then
    fail "$file with $line failed"
  elif ! grep -qF "$expected" "$work/out"; then
    fail "$file with $line: the check did not say \"$expected\""
  elif [ "$(grep -c 'outside the save helper (' "$work/out")" -ne 1 ]; then
    fail "$file with $line: the check named more than the planted line"
  fi
  mv "$work/original" "$target"
done

# An exception whose line is gone excuses nothing: the list must say so.
sed -i 's/FComPort->open(QIODevice::ReadWrite)/FComPort->openPort()/' "$work/copy/link/Communication.Thread.cpp"
if bash "$check" "$work/copy" >"$work/out" 2>&1; then
  fail "a stale exception passed"
elif ! grep -qF 'the exception "link/Communication.Thread.cpp | FComPort->open(QIODevice::ReadWrite)" excuses nothing' "$work/out"; then
  fail "the check did not name the stale exception"
fi

if [ "$failures" -gt 0 ]; then
  echo "check-writers test: $failures checks failed"
  exit 1
fi
echo "check-writers test: the tree passes and all ${#cases[@]} planted lines and a stale exception are judged"
