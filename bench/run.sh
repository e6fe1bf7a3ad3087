#!/usr/bin/env bash
# Runs the benchmarks against a build (default build/) and prints their ratios.
# Usage: bench/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
cmake --build "$build" --target veskor minimal_window export_memory_bench pdf_export_memory_bench pdf_inflate_bomb_bench >/dev/null
"$build/bench/export_memory_bench" 256
"$build/bench/pdf_export_memory_bench" 60
"$build/bench/pdf_inflate_bomb_bench"
# One backend over 50 documents through its HTTP API: memory a document leaves.
cmake --build "$build" --target document_memory_bench >/dev/null
"$build/bench/document_memory_bench" 50
export VESKOR_HOST_BINARY="$build/bin/veskor"
export WEBKIT_DISABLE_DMABUF_RENDERER=1
# The command-channel and start-up comparisons run on the embedded page, so
# the host runs from a folder without a backend beside it.
bare=$(mktemp -d)
trap 'rm -rf "$bare"' EXIT
cp "$build/bin/veskor" "$bare/veskor"
# The display never resets: the start-up runs start each program right after
# the one before ended, and a display resetting after its last client left
# refuses the next one for a moment.
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" env VESKOR_HOST_BINARY="$bare/veskor" \
  node bench/host_bench.mjs "$build/bench/minimal_window" "$PWD/frontend/dist"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  node bench/backend_start.mjs "$build/bin/backend/veskor-backend"
sh backend/tests/with_keyring.sh node bench/detection_throughput.mjs "$build/bin/backend/veskor-backend"
# The viewer in the real web view: the host on its backend, with a throwaway
# keyring like the end-to-end tests.
cmake --build "$build" --target veskor-backend >/dev/null
for viewer_bench in first_highlight viewer_scroll; do
  sh backend/tests/with_keyring.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
    env VESKOR_HOST_BINARY="$build/bin/veskor" node "bench/$viewer_bench.mjs"
done
# Restore and batch overhead run on in-process services.
cmake --build "$build" --target restore_bench batch_overhead_bench project_people_bench >/dev/null
"$build/bench/restore_bench"
"$build/bench/batch_overhead_bench"
# Detection of one letter against the size of its project.
"$build/bench/project_people_bench"
# Anonymization of a reviewed document and the reading of its result.
cmake --build "$build" --target anonymization_bench >/dev/null
"$build/bench/anonymization_bench"
# The pattern detector alone, on letters and on adversarial text.
cmake --build "$build" --target detector_speed >/dev/null
"$build/bench/detector_speed"
# The native update: download, verification and install of 100 MiB.
cmake --build "$build" --target update_install_bench >/dev/null
"$build/bench/update_install_bench"
# The integration broker's round trip against a bare server of the same library.
cmake --build "$build" --target broker_roundtrip_bench >/dev/null
"$build/bench/broker_roundtrip_bench"
# Precision and recall of the pattern detector on the labelled samples.
cmake --build "$build" --target detection_figures >/dev/null
"$build/bench/detection_figures"
# The gazetteer step of the pattern detector alone: MB/s and memory of its findings.
cmake --build "$build" --target gazetteer_speed >/dev/null
"$build/bench/gazetteer_speed"
# Small documents through the API: paste, detection and storing per document.
cmake --build "$build" --target veskor-backend >/dev/null
sh backend/tests/with_keyring.sh node bench/api_documents.mjs "$build/bin/backend/veskor-backend"
