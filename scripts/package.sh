#!/usr/bin/env bash
# Makes the release files in build/packages, each named with the version in
# CMakeLists.txt: the Windows installer and portable zip, and the Debian
# package. Both are Release builds of their own (optimised, stripped) aimed at
# the Service URL; extra arguments go to both configure steps, e.g.
#   scripts/package.sh -DQELVO_WEBVIEW2_LOADER=/path/to/WebView2Loader.dll
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for edition in windows linux; do
  cmake --preset "release-$edition" "$@"
  cmake --build --preset "release-$edition"
done
mkdir -p build/packages
cp build/release-windows/packages/*.exe build/release-windows/packages/*.zip \
   build/release-linux/packages/*.deb build/packages/
ls -l build/packages
