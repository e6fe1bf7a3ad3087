#!/usr/bin/env bash
# Runs the end-to-end tests against a built host: a private session bus whose
# secret service is an unlocked throwaway keyring kept in a scratch folder
# (the user's own keyrings are never touched), a virtual X display, and
# WebKitWebDriver. The display never resets: a reset after its last client
# left refuses connections for a moment, which a test starting the next
# program right then would take for a missing display.
#
# Each test file has a time limit of its own (VESKOR_E2E_FILE_LIMIT_S
# seconds, see lib/file_guard.js); node's per-test limit is a little longer,
# for a file that cannot keep its own. Every process of the run carries the
# run's mark: once the tests are done, what is still running (the keyring
# daemon, services the bus started, anything a test left behind) is ended and
# waited for before the scratch folder goes, so nothing writes into it while
# it is removed. The run fails when a test failed, when a test left a process
# running, or when the scratch folder cannot be removed.
# Usage: e2e/run.sh path/to/veskor
set -euo pipefail
host="$(realpath "${1:?usage: e2e/run.sh path/to/veskor}")"
cd "$(dirname "$0")"
export VESKOR_HOST_BINARY="$host"
export VESKOR_E2E_FILE_LIMIT_S="${VESKOR_E2E_FILE_LIMIT_S:-900}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veskor-e2e-session-XXXXXX")
export VESKOR_E2E_RUN="$scratch"

finish() {
  local status=$? leftovers=0
  trap - EXIT
  node lib/run_leftovers.js || leftovers=$?
  if ! rm -rf "$scratch"; then
    echo "e2e: the scratch folder $scratch could not be removed" >&2
    ((status != 0)) || status=1
  fi
  if ((leftovers != 0 && status == 0)); then status=$leftovers; fi
  exit "$status"
}
trap finish EXIT

mkdir -m 700 "$scratch/runtime" "$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data"
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "e2e-throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || true
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
    node --test --test-concurrency=1 --test-timeout=$(((VESKOR_E2E_FILE_LIMIT_S + 60) * 1000)) tests/
'
