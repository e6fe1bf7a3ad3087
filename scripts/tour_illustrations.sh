#!/usr/bin/env bash
# Makes the guided tour's twelve illustrations from the sample letter: each
# language's letter as loaded, anonymized and restored is set as a PDF by the
# backend's own PDF export engine, and its first page is rendered with
# pdftoppm as a full page (1489 x 2105) and a card (596 x 842), 24-bit RGB.
# Also writes source.json, the SHA-256 of each text drawn, which a Vitest
# test compares with the current sample letter.
# Usage: scripts/tour_illustrations.sh [build-dir]
# (VESKOR_EXPORT_PDF may name an already built veskor-export-pdf instead.)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
out=frontend/src/tourOverlay/illustrations

exporter="${VESKOR_EXPORT_PDF:-}"
if [ -z "$exporter" ]; then
  cmake --build "$build_dir" --target veskor-export-pdf >/dev/null
  exporter="$build_dir/bin/veskor-export-pdf"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd frontend && node_modules/.bin/jiti scripts/tourPageTexts.ts) >"$work/texts.json"
mkdir -p "$out"

for language in de en; do
  for state in original anonymized restored; do
    name="$language-$state"
    python3 -c 'import json, sys; sys.stdout.write(json.load(open(sys.argv[1]))[sys.argv[2]][sys.argv[3]])' \
      "$work/texts.json" "$language" "$state" >"$work/$name.txt"
    "$exporter" <"$work/$name.txt" >"$work/$name.pdf"
    pdftoppm -f 1 -l 1 -singlefile -scale-to-x 1489 -scale-to-y 2105 "$work/$name.pdf" "$work/$name-full"
    pdftoppm -f 1 -l 1 -singlefile -scale-to-x 596 -scale-to-y 842 "$work/$name.pdf" "$work/$name-card"
    node frontend/scripts/ppmToPng.mjs "$work/$name-full.ppm" "$out/$name.png"
    node frontend/scripts/ppmToPng.mjs "$work/$name-card.ppm" "$out/$name-card.png"
  done
done

python3 - "$work/texts.json" "$out/source.json" <<'PY'
import hashlib, json, sys
texts = json.load(open(sys.argv[1], encoding="utf-8"))
digests = {language: {state: hashlib.sha256(text.encode("utf-8")).hexdigest() for state, text in states.items()}
           for language, states in texts.items()}
with open(sys.argv[2], "w", encoding="utf-8") as target:
    json.dump(digests, target, indent=2, sort_keys=True)
    target.write("\n")
PY
echo "tour illustrations written to $out"
