#!/usr/bin/env bash
# Runs the end-to-end tests against a built host: a private session bus whose
# secret service is an unlocked throwaway keyring kept in a scratch folder
# (the user's own keyrings are never touched), a virtual X display, and
# WebKitWebDriver. The display never resets: a reset after its last client
# left refuses connections for a moment, which a test starting the next
# program right then would take for a missing display.
# Usage: e2e/run.sh path/to/veskor
set -euo pipefail
host="$(realpath "${1:?usage: e2e/run.sh path/to/veskor}")"
cd "$(dirname "$0")"
export VESKOR_HOST_BINARY="$host"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veskor-e2e-session-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data"
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "e2e-throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || true
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" node --test --test-concurrency=1 tests/
'
