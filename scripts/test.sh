#!/usr/bin/env bash
# Builds and runs every test: web interface unit tests, host and backend unit
# tests (plain and under AddressSanitizer + UndefinedBehaviorSanitizer), and
# the end-to-end tests that drive the real host under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== web interface unit tests"
(cd frontend && npm run lint --silent && npm test --silent)

echo "== build"
scripts/build.sh build

echo "== unit tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== unit tests under ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESKOR_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

echo "== fuzz targets, a bounded run each"
scripts/fuzz.sh

echo "== end-to-end tests"
e2e/run.sh build/bin/veskor
