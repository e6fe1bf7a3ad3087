#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and gives each a
# short bounded run: FUZZ_SECONDS each (default 20), seeded from
# fuzz/<area>/corpus/<target>/ when that folder exists. Seeds are copied to a
# scratch folder so the run never writes into the checkout.
# Usage: scripts/fuzz.sh [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESKOR_FUZZ=ON -DVESKOR_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"
shopt -s nullglob
targets=(build-fuzz/fuzzers/*)
if (($#)); then targets=(); for t in "$@"; do targets+=("build-fuzz/fuzzers/$t"); done; fi
if ((${#targets[@]} == 0)); then echo "no fuzz targets"; exit 0; fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veskor-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  for seeds in fuzz/*/corpus/"$name"; do cp -r "$seeds"/. "$corpus"/; done
  echo "-- fuzzing $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$scratch/$name-" "$corpus" >"$scratch/$name.log" 2>&1; then
    echo "FAILED: $name"; tail -60 "$scratch/$name.log"
    for a in "$scratch/$name"-*; do echo "artifact $(basename "$a"): $(head -c 256 "$a" | od -An -c | head -5)"; done
    failed=1
  fi
done
exit $failed
