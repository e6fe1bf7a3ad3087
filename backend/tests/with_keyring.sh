#!/bin/sh
# Runs a command inside a private D-Bus session whose secret service is a
# gnome-keyring daemon with an unlocked throwaway keyring. The keyring files
# and the daemon's sockets live in a scratch folder of this run, so runs in
# parallel and keyrings of the user are never touched.
# Usage: with_keyring.sh command [args...]
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veskor-keyring-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data"
dbus-run-session -- sh -c 'printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null; gnome-keyring-daemon --start --components=secrets >/dev/null; exec "$@"' with-keyring "$@"
