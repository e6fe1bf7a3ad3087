#!/usr/bin/env bash
# Makes the Debian package from an existing build and checks it: lintian must
# report no error and no warning, and the desktop entry must validate.
#
# Usage: scripts/check-package.sh BUILD_DIR
#
# Nothing is compiled here beyond what BUILD_DIR still lacks of the targets it
# installs (the host, the backend, the compressed manual page and
# changelog): cpack installs that build under /usr into a scratch folder,
# strips its binaries (their build id stays) and packs it. The package is
# the one a release makes from its own build (see README, "Install it"),
# apart from the web root compiled into the backend, which only a build
# configured with VESKOR_INSTALLED_LAYOUT=ON points at the installed assets.
set -euo pipefail
build="$(realpath "${1:?usage: scripts/check-package.sh BUILD_DIR}")"
[ -f "$build/CPackConfig.cmake" ] || { echo "no CPack configuration in $build" >&2; exit 2; }
for tool in cpack dpkg-deb lintian desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

cmake --build "$build" --target veskor veskor-backend veskor_package_docs

scratch="$(mktemp -d "${TMPDIR:-/tmp}/veskor-package-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
deb="$(find "$scratch" -maxdepth 1 -name 'veskor_*.deb' | head -n 1)"
[ -n "$deb" ] || { echo "cpack made no package" >&2; exit 1; }

status=0
echo "lintian $(basename "$deb")"
# --fail-on error,warning: any error or warning fails the check.
lintian --fail-on error,warning --display-info "$deb" || status=1
# The desktop entry as packaged; any message, a hint included, fails.
dpkg-deb -x "$deb" "$scratch/tree"
entry="$scratch/tree/usr/share/applications/veskor.desktop"
if ! report="$(desktop-file-validate "$entry" 2>&1)" || [ -n "$report" ]; then
  echo "desktop-file-validate: ${report:-failed}" >&2
  status=1
fi
exit "$status"
