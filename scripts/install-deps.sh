#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build Quorvane (and, with
# --test, to run every test tier), then the front end's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev nlohmann-json3-dev libvips-dev libvips-tools
  libbrotli-dev libsqlite3-dev libcrypt-dev librsvg2-bin librsvg2-common
  libegl-dev libgl1-mesa-dri
  # Glyphs for every character of the page's texts: DejaVu for the letters and
  # symbols, Noto for the pictographs, WenQuanYi Micro Hei (the smallest font
  # with the full-width forms) for "＋".
  fonts-dejavu-core fonts-noto-color-emoji fonts-wqy-microhei
)
# Never xdg-desktop-portal-gtk: dialogs must stay in-process so tests can answer them.
test_packages=(
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  webkit2gtk-driver xvfb xauth xdotool x11-utils sqlite3 python3
  # fc-list, for the test that every character of the texts has a glyph.
  fontconfig
)

packages=("${build_packages[@]}")
# The machines of this project ship Node.js 20 with npm; a machine without
# any Node.js takes Debian's.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then packages+=(nodejs npm); fi
if [[ "${1:-}" == "--test" ]]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

(cd web && npm ci --no-audit --no-fund --loglevel=error)
if [[ -f e2e/package-lock.json ]]; then
  (cd e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
