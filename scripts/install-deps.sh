#!/usr/bin/env bash
# Installs what building and testing QelvoChat on Debian needs, and nothing
# when everything is already there. Run as root (or with sudo available).
set -euo pipefail

packages=(
  g++ make cmake pkg-config python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libicu-dev nlohmann-json3-dev
  googletest libgtest-dev
  xvfb xauth libx11-dev
  # Syntax check of the assembled page scripts.
  nodejs
  # Fuzz targets (libFuzzer) and sanitizer runs.
  clang libclang-rt-14-dev
  # The Windows edition: cross compiler, resource compiler, and Wine for its tests.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
