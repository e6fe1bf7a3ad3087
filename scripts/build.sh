#!/usr/bin/env bash
# Builds the web interface and the host (with the stand-in backend) into BUILD_DIR.
# With --sanitize: the sanitizer build instead (default folder build-asan/):
# clang, AddressSanitizer + UndefinedBehaviorSanitizer, every library with the
# fuzzer's coverage hooks; it holds the unit tests and the libFuzzer targets
# (scripts/fuzz.sh). It embeds the web interface already built in
# frontend/dist (a plain build makes it) and does not build it again.
# --target NAME builds only that target (repeatable).
# Usage: scripts/build.sh [--sanitize] [--target NAME]... [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
targets=()
while (($#)) && [[ $1 == --* ]]; do
  case $1 in
    --sanitize) sanitize=1 ;;
    --target) targets+=(--target "$2"); shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if ((sanitize)); then
  build_dir="${1:-build-asan}"
  shift || true
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESKOR_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
else
  build_dir="${1:-build}"
  shift || true
  (cd frontend && npm run build --silent)
  # The unit tests are built unless the caller says otherwise (the test
  # command runs them in the sanitizer build only).
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKOR_BUILD_TESTS=ON "$@" >/dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
