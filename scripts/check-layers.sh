#!/usr/bin/env bash
# Checks that every #include "..." of link/, configurator/, console/ and platform/ points down the table below: a
# file may include the files of its own folder, of the folders its line names and, through them, of every
# folder those may include. An include that points up or sideways fails the check with its file and line.
#
# Usage: scripts/check-layers.sh [TREE]   (TREE: the folder holding link/, configurator/, console/ and platform/;
# by default this script's checkout).
#
# The includes are flat names that the build finds through the include folders of the target, so a name is
# mapped to the folder that holds a file of that name: the including file's own folder first, then a folder
# of the same top folder (link/, configurator/, console/ or platform/), then any other. Names no folder holds (Qt, the
# system, generated files) are not checked; a name two folders of one program hold is an error, since the
# check cannot tell which one the build takes.
#
# A folder that is not in the table fails the check as well: a new folder gets its line here first.
#
# One line per folder: the folder | what it holds | the folders (or single headers, as folder/File.h) it may
# include ("-" for none).
#
#| link                     | the link library both programs share: link, framing, conversions, INI files, save helper, errors | -
#| platform/updater         | the update archive checks and the Updater program                                             | -
#| platform/comm-hub        | the port hub interface, a null hub and a test fake                                            | link
#| platform/printout-rendering | the printout-rendering library: text printouts drawn as PNG pictures                     | -
#| configurator/model       | the device model: readers and writers of the device's records, parameters and graphics         | link
#| configurator/shell       | the main window, its pages, settings, translation and online services                         | configurator/model platform/updater
#| configurator/creator     | the fiscalization creator and the advanced options                                            | configurator/shell
#| configurator             | the Halvor2 program                                                                            | configurator/creator
#| console/text             | text, number and money helpers, the caption translation, the console's folders                | link
#| console/ui               | busy guard, message boxes and dialogs, file chooser, own controls, about box, self-update      | console/text platform/updater
#| console/link             | the link object and module, ports, detector, link services, settings dialogs, error table     | console/ui platform/comm-hub
#| console/media            | the PDF printer, image processing, encryption                                                  | console/link
#| console/frames           | frame bases, frame descriptions, error list, the helpers two sectors share                    | console/media
#| console/sequences        | recorded operations, the sequence views, the operations window                                 | console/frames
#| console/transactions     | sector: the sale, cash, pharmacy, taxi, ticket, concession, invoice and card frames            | console/sequences
#| console/documents        | sector: the document editors and their documents (the invoice editor shows two invoice frames) | console/sequences console/transactions/FrameInvoiceOpen.h console/transactions/FrameInvoiceOptions.h
#| console/programming      | sector: the device programming frames                                                          | console/sequences configurator/model/TaxOffices.h configurator/model/FiscalPrinter.Parameters.Secrets.h configurator/model/FiscalPrinter.Parameters.Writer.h
#| console/reports          | sector: the report frames                                                                      | console/sequences
#| console/catalogue        | the operations table: every page of the operations window and its frame                        | console/transactions console/documents console/programming console/reports
#| console/app              | the HalvorPL program: main window, start-up, program settings                                  | console/catalogue
set -euo pipefail
script=$(realpath "${BASH_SOURCE[0]}")
tree=${1:-$(dirname "$script")/..}
cd "$tree"
tree=$PWD

for top in link configurator console platform; do
  [ -d "$top" ] || { echo "check-layers: $tree has no $top/" >&2; exit 2; }
done

# The table, the sources and their includes go to awk as three streams, told apart by a tag.
{
  grep '^#|' "$script" | sed 's/^#|/T|/'
  find link configurator console platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort | sed 's/^/F|/'
  find link configurator console platform -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' | sed 's/^/I|/' || true
} | awk -F'|' '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function dirof(p) { return p ~ /\// ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "." }
function baseof(p) { sub(/.*\//, "", p); return p }
function topof(p) { sub(/\/.*/, "", p); return p }
# Folds "a/b/../c" and "a/./c".
function normal(p,    n, parts, out, k, i) {
  n = split(p, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && k > 0) { k--; continue }
    out[++k] = parts[i]
  }
  p = out[1]; for (i = 2; i <= k; i++) p = p "/" out[i]
  return p
}
$1 == "T" {
  folder = trim($2); known[folder] = 1
  n = split(trim($4), may, /[ \t]+/)
  for (i = 1; i <= n; i++) if (may[i] != "-" && may[i] != "") direct[folder, ++ndirect[folder]] = may[i]
  order[++nfolders] = folder
  next
}
$1 == "F" {
  path = $2; exists[path] = 1
  name = baseof(path); d = dirof(path)
  holders[name] = holders[name] " " d
  next
}
$1 == "I" {
  # "path:line:#include "name"..."
  rest = substr($0, 3)
  path = substr(rest, 1, index(rest, ":") - 1); rest = substr(rest, length(path) + 2)
  line = substr(rest, 1, index(rest, ":") - 1); rest = substr(rest, length(line) + 2)
  split(rest, q, "\""); name = q[2]
  incs[++ninc] = path SUBSEP line SUBSEP name
  next
}
END {
  # Every folder may include what the folders it names may include.
  for (f = 1; f <= nfolders; f++) {
    folder = order[f]
    for (i = 1; i <= ndirect[folder]; i++) allowed[folder, direct[folder, i]] = 1
  }
  do {
    grew = 0
    for (key in allowed) {
      split(key, ab, SUBSEP)
      for (i = 1; i <= ndirect[ab[2]]; i++)
        if (!((ab[1], direct[ab[2], i]) in allowed)) { allowed[ab[1], direct[ab[2], i]] = 1; grew = 1 }
    }
  } while (grew)
  for (f = 1; f <= nfolders; f++)
    for (i = 1; i <= ndirect[order[f]]; i++) {
      target = direct[order[f], i]
      if (!(target in known) && !(target in exists)) {
        printf "check-layers: the line of %s names %s, which is neither a folder of the table nor a file\n", order[f], target
        bad++
      }
    }

  checked = 0
  for (k = 1; k <= ninc; k++) {
    split(incs[k], e, SUBSEP); path = e[1]; line = e[2]; name = e[3]
    from = dirof(path)
    if (!(from in known)) {
      if (!(from in unlisted)) printf "%s: folder %s is not in the table of scripts/check-layers.sh\n", path, from
      unlisted[from] = 1; bad++
      continue
    }
    to = ""
    if (name ~ /\//) {
      target = normal(from "/" name)
      if (target in exists) { to = dirof(target); file = target }
    } else {
      n = split(trim(holders[name]), cands, " ")
      same = ""; nsame = 0; other = ""; nother = 0; own = 0
      for (i = 1; i <= n; i++) {
        if (cands[i] == from) own = 1
        else if (topof(cands[i]) == topof(from)) { same = cands[i]; nsame++ }
        else { other = cands[i]; nother++ }
      }
      if (own) to = from
      else if (nsame == 1) to = same
      else if (nsame > 1 || (nsame == 0 && nother > 1)) {
        printf "%s:%s: includes %s, which several folders hold (%s)\n", path, line, name, trim(holders[name])
        bad++; continue
      } else if (nother == 1) to = other
      file = to "/" name
    }
    if (to == "") continue
    checked++
    if (to == from || (from, to) in allowed || (from, file) in allowed) continue
    printf "%s:%s: includes %s (%s), which %s may not include\n", path, line, name, to, from
    bad++
  }
  if (bad) {
    printf "Layer check: %d include(s) against the table of scripts/check-layers.sh\n", bad
    exit 1
  }
  printf "Layer check: %d includes of our own headers follow the table\n", checked
}'
