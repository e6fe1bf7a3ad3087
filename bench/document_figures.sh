#!/usr/bin/env bash
# Prints the figures of the shared real-world documents: accepted/refused per
# format, token recall of the extracted text, export and re-open counts.
# Usage: bench/document_figures.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
shared="${VESKOR_SHARED_DIR:-}"
if [[ -z "$shared" ]]; then
  if [[ -d ../shared ]]; then shared="$(realpath ../shared)"; else shared=/work/shared; fi
fi
cmake --build "$build" --target document_figures >/dev/null
"$build/bench/document_figures" "$shared/testdata/documents"
