#!/usr/bin/env bash
# Builds and runs every test: web interface unit tests, host and backend unit
# tests under AddressSanitizer + UndefinedBehaviorSanitizer (in the clang
# sanitizer build, which also holds the libFuzzer targets), a bounded fuzz run,
# and the end-to-end tests that drive the real host (release build) under Xvfb.
# At its end, also when a stage fails, it prints each stage's wall time and
# CPU time (user+sys of everything the stage ran).
set -euo pipefail
cd "$(dirname "$0")/.."

stage_names=()
stage_walls=()
stage_cpus=()
stage_states=()
current_stage=""
ticks_per_second=$(getconf CLK_TCK)

# CPU ticks of this shell and of every child it has waited for.
cpu_ticks() {
  local stat fields
  read -r stat </proc/$$/stat
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12] + fields[13] + fields[14]))
}

# Microseconds since the epoch.
now_us() {
  local t=${EPOCHREALTIME/,/.}
  echo $((${t%.*} * 1000000 + 10#${t#*.}))
}

stage() {
  end_stage ok
  current_stage=$1
  stage_start_us=$(now_us)
  stage_start_ticks=$(cpu_ticks)
  echo "== $1"
}

end_stage() {
  [[ -n $current_stage ]] || return 0
  stage_names+=("$current_stage")
  stage_walls+=($(($(now_us) - stage_start_us)))
  stage_cpus+=($(($(cpu_ticks) - stage_start_ticks)))
  stage_states+=("$1")
  current_stage=""
}

clock() {  # seconds -> m:ss
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

print_stage_table() {
  local status=$?
  trap - EXIT
  if ((status == 0)); then end_stage ok; else end_stage FAILED; fi
  local i wall cpu total_wall=0 total_cpu=0
  echo
  echo "== stage table (wall time, CPU time user+sys)"
  printf '%-18s %9s %9s  %s\n' stage wall cpu result
  for i in "${!stage_names[@]}"; do
    wall=$((stage_walls[i] / 1000000))
    cpu=$((stage_cpus[i] / ticks_per_second))
    total_wall=$((total_wall + wall))
    total_cpu=$((total_cpu + cpu))
    printf '%-18s %9s %9s  %s\n' "${stage_names[i]}" "$(clock $wall)" "$(clock $cpu)" "${stage_states[i]}"
  done
  printf '%-18s %9s %9s\n' total "$(clock $total_wall)" "$(clock $total_cpu)"
  exit "$status"
}
trap print_stage_table EXIT
# An interrupted run fails (and still prints its table).
trap 'exit 130' INT
trap 'exit 143' TERM

stage deps
# A nearly full disk explains failures far from their cause: say how much is free.
df -h . | tail -n 1
scripts/install-deps.sh

stage "lint+vitest"
(cd frontend && npm run lint --silent && npm test --silent)

stage "release build"
# The release build serves the end-to-end tests, the package check and the
# benchmarks (built, not run); the unit tests run once, in the sanitizer build.
# Line tables are all the debug information anyone reads from it (crash
# reports of the end-to-end runs).
scripts/build.sh build -DVESKOR_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

# The Debian package of the release build: lintian and the desktop entry's
# validator report nothing (it packs build/ as it is, without another build).
stage "package check"
scripts/check-package.sh build

# The end-to-end tests spend most of their time waiting on the window: they
# run beside the sanitizer stages, whose work yields the processor to them
# (nice), and the e2e stage at the end waits for them and prints what they
# wrote. A run that ends early (a stage failed, or it was interrupted) ends
# them too.
e2e_log=$(mktemp "${TMPDIR:-/tmp}/veskor-e2e-log-XXXXXX")
setsid e2e/run.sh build/bin/veskor >"$e2e_log" 2>&1 &
e2e_pid=$!
end_e2e() {
  if kill -0 "$e2e_pid" 2>/dev/null; then
    kill -TERM -- "-$e2e_pid" 2>/dev/null || true
    wait "$e2e_pid" 2>/dev/null || true
  fi
  rm -f "$e2e_log"
}
trap 'status=$?; end_e2e; (exit "$status"); print_stage_table' EXIT
echo "e2e: started beside the sanitizer stages (pid $e2e_pid)"

stage "sanitizer build"
nice -n 10 scripts/build.sh --sanitize build-asan

stage "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  nice -n 10 ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

stage fuzz
# Ten seconds a target replays its seeds and tries what grows from them;
# longer runs are scripts/fuzz.sh's own (20 s, or FUZZ_SECONDS).
FUZZ_SECONDS="${FUZZ_SECONDS:-10}" nice -n 10 scripts/fuzz.sh

stage e2e
e2e_status=0
wait "$e2e_pid" || e2e_status=$?
cat "$e2e_log"
exit "$e2e_status"
