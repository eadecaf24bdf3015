#!/usr/bin/env bash
# Installs what building and testing QelvoChat on Debian needs, and nothing
# when everything is already there. Run as root (or with sudo available).
set -euo pipefail

packages=(
  g++ make cmake pkg-config python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libicu-dev nlohmann-json3-dev
  googletest libgtest-dev
  # The benchmarks, which the test command builds and smoke-runs.
  libbenchmark-dev
  xvfb xauth libx11-dev libxtst-dev
  # A session bus of the tests' own (dbus-run-session) for the running-copy tests.
  dbus-daemon
  # The web content process's sandbox (WebKitGTK starts it through these).
  bubblewrap xdg-dbus-proxy
  # The dictionary the spell-checking tests check English with.
  hunspell-en-us
  # Syntax check of the assembled page scripts.
  nodejs
  # Fuzz targets (libFuzzer) and sanitizer runs.
  clang libclang-rt-14-dev
  # The Windows edition: cross compiler, resource compiler, and Wine for its tests.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  # Release files: the Windows installer, the Debian package and the checks
  # run over its desktop entry and metadata.
  nsis dpkg-dev file desktop-file-utils appstream
  # The program's own words: the catalogues' tools, and the locales that the
  # tests show them in.
  gettext locales
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# Exactly `version` of `package`, up or down from whatever is installed.
install_exactly() {
  local package=$1 version=$2
  if [ "$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)" != "$version" ]; then
    echo "Installing: $package $version"
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
      --allow-downgrades "$package=$version"
  fi
}

# The Unicode Character Database that the Unicode tables are generated from
# (tools/unicode_tables.py, docs/architecture.md), and Unicode's IDNA mapping
# table of the same Unicode version (tools/idna_tables.py): exactly these.
unicode_data_version=15.0.0-1
unicode_idna_version=15.0.0-1.1
install_exactly unicode-data "$unicode_data_version"
install_exactly unicode-idna "$unicode_idna_version"

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The locales that the program's words are tested under, generated once.
wanted_locales=(en_US.UTF-8 zh_CN.UTF-8 zh_TW.UTF-8)
new_locale=false
for name in "${wanted_locales[@]}"; do
  if ! locale -a | grep -qix "${name/UTF-8/utf8}"; then
    "${sudo_cmd[@]}" sed -i "s/^# *\(${name} UTF-8\)/\1/" /etc/locale.gen
    grep -qx "${name} UTF-8" /etc/locale.gen || echo "${name} UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    new_locale=true
  fi
done
if $new_locale; then
  echo "Generating locales: ${wanted_locales[*]}"
  "${sudo_cmd[@]}" locale-gen
fi

# The page kit's TypeScript, exactly the version page-kit/package-lock.json
# pins, from the npm registry (the kit's type tests, label typescript).
kit="$(cd "$(dirname "$0")/.." && pwd)/page-kit"
if ! command -v npm >/dev/null; then
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends npm
fi
wanted=$(node -p "require('$kit/package.json').devDependencies.typescript")
have=$(node -p "try { require('$kit/node_modules/typescript/package.json').version } catch { '' }")
if [ "$have" != "$wanted" ]; then
  echo "Installing: typescript $wanted (npm, page-kit/node_modules)"
  (cd "$kit" && npm ci --no-audit --no-fund)
fi
