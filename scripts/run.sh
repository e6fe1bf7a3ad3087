#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Veskor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
exec build/bin/veskor
