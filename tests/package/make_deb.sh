#!/usr/bin/env bash
# make_deb.sh <source> <work folder> <service url>
# A Release build of the program alone, aimed at <service url>, made into its
# Debian package with the build's own release_files target, then unpacked into
# <work>/root with its control fields in <work>/control.
set -euo pipefail
source_dir="$1"
work="$2"
service_url="$3"

mkdir -p "$work"
rm -rf "$work/root" "$work/control" "$work/build/packages"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DQELVO_BUILD_TESTS=OFF \
  -DQELVO_SERVICE_URL="$service_url" >"$work/configure.log"
cmake --build "$work/build" --target release_files -j2 >"$work/build.log" ||
  { tail -n 40 "$work/build.log" >&2; exit 1; }
shopt -s nullglob
packages=("$work"/build/packages/*.deb)
if [ ${#packages[@]} -ne 1 ]; then
  echo "expected one package in $work/build/packages, found ${#packages[@]}" >&2
  exit 1
fi
dpkg-deb -x "${packages[0]}" "$work/root"
dpkg-deb -f "${packages[0]}" >"$work/control"
basename "${packages[0]}" >"$work/package-name"
