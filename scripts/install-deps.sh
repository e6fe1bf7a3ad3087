#!/usr/bin/env bash
# Installs what building, running and testing Veskor needs on Debian 12:
# Debian packages that are missing, and the npm packages of the web interface
# and of the end-to-end tests from their lock files.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsecret-1-dev libsodium-dev libbrotli-dev libsqlite3-dev libgtest-dev libgmock-dev
  libpoppler-cpp-dev libzip-dev libpugixml-dev libgmime-3.0-dev libgsf-1-dev libuchardet-dev libcairo2-dev libpango1.0-dev qpdf libqpdf-dev
  libpcre2-dev libre2-dev libphonenumber-dev libcsv-dev zlib1g-dev
  clang libclang-rt-14-dev
  webkit2gtk-driver xvfb xauth xdotool xclip dbus dbus-x11 gnome-keyring unzip poppler-utils
  # The PDF export sets text in DejaVu; fontconfig falls back to Noto for the
  # scripts DejaVu lacks (Chinese, Japanese, Korean, Hebrew, Arabic, Urdu, ...).
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  # Widths of the standard PDF fonts (their .afm metrics) for editing a page's
  # text in place.
  fonts-urw-base35
  openssl minisign
  # Checking the Debian package (scripts/check-package.sh).
  lintian desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js 20 or newer builds the web interface; Debian's own is used only when none is on PATH.
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for dir in frontend e2e; do
  if [ -f "$dir/package-lock.json" ]; then
    if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
      (cd "$dir" && npm ci --no-audit --no-fund)
    fi
  fi
done
