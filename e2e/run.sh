#!/usr/bin/env bash
# Runs the end-to-end tests against a built host: a private session bus with
# an unlocked throwaway keyring, a virtual X display, and WebKitWebDriver.
# Usage: e2e/run.sh path/to/veskor
set -euo pipefail
host="$(realpath "${1:?usage: e2e/run.sh path/to/veskor}")"
cd "$(dirname "$0")"
export VESKOR_HOST_BINARY="$host"
exec dbus-run-session -- bash -c '
  set -euo pipefail
  # The credential store of this session: unlocked with a throwaway password.
  eval "$(printf "e2e-throwaway" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
  exec xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 tests/
'
