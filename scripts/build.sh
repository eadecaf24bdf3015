#!/usr/bin/env bash
# Configures and builds the Linux edition in build/linux.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux "$@"
cmake --build --preset linux
