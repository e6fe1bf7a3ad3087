#!/usr/bin/env bash
# Gives each libFuzzer target of the sanitizer build (build-asan/, built here
# when needed: scripts/build.sh --sanitize) a short bounded run: FUZZ_SECONDS
# each (default 20), up to FUZZ_JOBS at once (default: the number of cores),
# seeded from fuzz/<area>/corpus/<target>/ when that folder exists. Seeds are
# copied to a scratch folder so the run never writes into the checkout.
# Usage: scripts/fuzz.sh [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
jobs_max="${FUZZ_JOBS:-$(nproc)}"
scripts/build.sh --sanitize --target fuzzers
shopt -s nullglob
targets=(build-asan/fuzzers/*)
if (($#)); then targets=(); for t in "$@"; do targets+=("build-asan/fuzzers/$t"); done; fi
if ((${#targets[@]} == 0)); then echo "no fuzz targets"; exit 0; fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veskor-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target's run; its outcome lands in $scratch/<name>.failed when it fails.
fuzz_one() {
  local bin=$1 name corpus
  name=$(basename "$bin")
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  for seeds in fuzz/*/corpus/"$name"; do cp -r "$seeds"/. "$corpus"/; done
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$scratch/$name-" "$corpus" >"$scratch/$name.log" 2>&1; then
    touch "$scratch/$name.failed"
  fi
}

for bin in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs_max)); do wait -n || true; done
  echo "-- fuzzing $(basename "$bin") for ${seconds}s"
  fuzz_one "$bin" &
done
wait

failed=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  if [[ -e "$scratch/$name.failed" ]]; then
    echo "FAILED: $name"; tail -60 "$scratch/$name.log"
    # The input whole, so a run elsewhere can be replayed from its log:
    # base64 -d > input && build-asan/fuzzers/<target> input
    for a in "$scratch/$name"-*; do
      echo "artifact $(basename "$a") ($(stat -c %s "$a") bytes, base64):"
      head -c 65536 "$a" | base64 -w 0
      echo
    done
    failed=1
  fi
done
exit $failed
