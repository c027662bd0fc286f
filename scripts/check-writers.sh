#!/usr/bin/env bash
# Checks that every file the programs write goes through the save helper (link/Common.SaveFile.h: TSafeFile,
# SaveWholeFile), which keeps the old file byte for byte when a write, the flush or the rename fails. In
# link/, configurator/, console/ and platform/ the check fails on
#   * any use of QSaveFile (Qt 6.4's commit() renames a cut file over the old one and reports success),
#   * a file opened for writing (open() with WriteOnly, ReadWrite, Append or Truncate, ::open or fopen with
#     a write mode, std::ofstream),
#   * a picture saved to a file name (QImage::save, QPixmap::save with a file name or a device other than
#     the helper's Device()), a QImageWriter, QPdfWriter or QTextDocumentWriter made on anything but the
#     helper's Device(), an output file name given to a printer, a file copied with QFile::copy,
# outside the exceptions listed below, each with its reason. A line that streams into the helper's own
# device (`save(&file.Device(), ...)`) passes. Each exception names the file and a piece of the line it
# excuses; an exception that excuses nothing fails the check too, so the list stays true.
#
# Usage: scripts/check-writers.sh [TREE]   (TREE: the folder holding link/, configurator/, console/ and
# platform/; by default this script's checkout).
#
# One line per exception: the file | a piece of the excused line | why it is not a save of a user's file.
#| link/Common.SaveFile.h              | QSaveFile                                | the save helper itself
#| link/Common.SaveFile.h              | open(QIODevice::WriteOnly)               | the save helper itself
#| link/Communication.Logger.cpp       | Stream.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) | the link log: a new file per run, written line by line as the exchanges happen so nothing is lost if the program is killed
#| link/Communication.Thread.cpp       | FComPort->open(QIODevice::ReadWrite)     | a serial port, not a file
#| console/link/YLQCommDevices.cpp     | port->open(QIODevice::ReadWrite)         | a serial port, not a file
#| console/link/YLQCommDevices.cpp     | ::open(path.constData(), O_WRONLY        | a parallel port's device node, probed for access
#| platform/updater/Updater.Package.cpp | QSaveFile                               | the updater's own checked save (it links no library of the programs): flush checked, cancelled on any failure
#| platform/updater/Updater.Package.cpp | open(QIODevice::WriteOnly)              | the updater's own checked save
#| platform/updater/Updater.Main.cpp   | QIODevice::WriteOnly | QIODevice::Append | the updater's append-only log
#| platform/printout-rendering/PrintoutRendering.cpp | buffer.open(QIODevice::WriteOnly) | a picture encoded into memory
#| platform/printout-rendering/PrintoutRendering.cpp | picture.save(&buffer, "PNG")  | a picture encoded into memory
#| configurator/creator/Frame.Creator.GraphicLogoFrame.cpp | buffer.open(QIODevice::WriteOnly) | a picture encoded into memory, then saved with SaveWholeFile
#| configurator/creator/Frame.Creator.GraphicLogoFrame.cpp | FLoadedBitmap->save(&buffer, "PNG") | a picture encoded into memory, then saved with SaveWholeFile
#| platform/updater/Updater.Main.cpp   | QFile::copy(archive, archiveCopy)       | the updater's copies of the archive into its own folder, checked before use
#| platform/updater/Updater.Main.cpp   | QFile::copy(NewFile, temporary)         | the updater's own checked replace: a copy beside the target, renamed over it only when whole
set -euo pipefail
script=$(realpath "${BASH_SOURCE[0]}")
tree=${1:-$(dirname "$script")/..}
cd "$tree"
tree=$PWD

for top in link configurator console platform; do
  [ -d "$top" ] || { echo "check-writers: $tree has no $top/" >&2; exit 2; }
done

{
  grep '^#|' "$script" | sed 's/^#|/E|/'
  find link configurator console platform -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 grep -HnE 'QSaveFile|(WriteOnly|ReadWrite|Append|Truncate)|::open[[:space:]]*\(|fopen[[:space:]]*\(|ofstream|(\.|->)save[[:space:]]*\([^)[:space:]]|QImageWriter|QPdfWriter|QTextDocumentWriter|setOutputFileName|QFile::copy' |
    sed 's/^/L|/' || true
} | awk -F'|' '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
$1 == "E" {
  # The piece may hold "|": the file is the second field, the reason the last, the piece all between.
  file = trim($2); reason = trim($NF); piece = $3
  for (i = 4; i < NF; ++i) piece = piece "|" $i
  piece = trim(piece)
  ne++; efile[ne] = file; epiece[ne] = piece; ereason[ne] = reason; eused[ne] = 0
  next
}
$1 == "L" {
  rest = substr($0, 3)
  file = rest; sub(/:.*/, "", file)
  line = rest; sub(/^[^:]*:/, "", line); number = line; sub(/:.*/, "", number); sub(/^[^:]*:/, "", line)
  code = line
  # Comments do not write files.
  sub(/\/\/.*/, "", code)
  if (code ~ /^[ \t]*\*/) next
  what = ""
  if (code ~ /QSaveFile/) what = "uses QSaveFile"
  else if (code ~ /open[ \t]*\(.*(WriteOnly|ReadWrite|Append|Truncate)/) what = "opens a file for writing"
  else if (code ~ /::open[ \t]*\(.*O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)/) what = "opens a file for writing"
  else if (code ~ /fopen[ \t]*\([^,]*,[ \t]*"[^"]*[wa+]/) what = "opens a file for writing"
  else if (code ~ /ofstream/) what = "opens a file for writing"
  else if (code ~ /(\.|->)save[ \t]*\([^) \t]/ && code !~ /save[ \t]*\([ \t]*&[A-Za-z_]+(\.|->)Device\(\)/) what = "saves a picture to a file"
  else if (code ~ /(QImageWriter|QPdfWriter|QTextDocumentWriter)[ \t]+[A-Za-z_]+[ \t]*[({]/ && code !~ /[({][ \t]*&[A-Za-z_]+(\.|->)Device\(\)/) what = "writes a file through a writer"
  else if (code ~ /setOutputFileName[ \t]*\(/) what = "writes a file through a printer"
  else if (code ~ /QFile::copy[ \t]*\(/) what = "copies a file"
  if (what == "") next
  for (i = 1; i <= ne; ++i)
    if (efile[i] == file && index(code, epiece[i]) > 0) { eused[i] = 1; next }
  printf "%s:%s: %s outside the save helper (link/Common.SaveFile.h): %s\n", file, number, what, trim(code)
  bad++
  next
}
END {
  for (i = 1; i <= ne; ++i)
    if (!eused[i]) {
      printf "check-writers: the exception \"%s | %s\" excuses nothing\n", efile[i], epiece[i]
      bad++
    }
  if (bad) {
    printf "check-writers: %d writer(s) outside the save helper\n", bad
    exit 1
  }
}
'
