#!/usr/bin/env bash
# Exports every shared PDF as PDF with every finding confirmed
# (pdf_export_sweep) and runs pdffonts and qpdf --check on each export.
# A message of theirs counts against the export only where the source does
# not draw it too. Prints the sweep's times and the files with errors.
# Usage: bench/pdf_export_sweep.sh [build-dir] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
rounds="${2:-1}"
shared="${VESKOR_SHARED_DIR:-}"
if [[ -z "$shared" ]]; then
  if [[ -d ../shared ]]; then shared="$(realpath ../shared)"; else shared=/work/shared; fi
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake --build "$build" --target pdf_export_sweep >/dev/null 2>&1
"$build/bench/pdf_export_sweep" "$shared/testdata/documents" "$out" "$rounds"

# The messages of both tools on one file, sorted, without qpdf's own name
# for the file.
messages() {
  {
    pdffonts "$1" 2>&1 >/dev/null || echo "pdffonts failed"
    qpdf --check "$1" 2>&1 >/dev/null | sed "s|$1|FILE|g" || true
    qpdf --check "$1" >/dev/null 2>&1 || echo "qpdf --check failed"
  } | LC_ALL=C sort -u
}

errors=0
any=0
for export in "$out"/*.pdf; do
  name=$(basename "$export")
  messages "$shared/testdata/documents/pdf/$name" >"$out/source.messages"
  messages "$export" >"$out/export.messages"
  new=$(LC_ALL=C comm -13 "$out/source.messages" "$out/export.messages")
  [[ -s "$out/export.messages" ]] && any=$((any + 1))
  if [[ -n "$new" ]]; then
    errors=$((errors + 1))
    echo "== $name"
    echo "$new" | head -n 20
  fi
done
echo "exports with any message: $any; with messages their source does not give: $errors; of $(ls "$out"/*.pdf | wc -l)"
