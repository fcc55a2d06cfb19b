#!/usr/bin/env bash
# Installs what is missing, builds Quorvane and starts it.
# The hosted backend is a setting of the build: QUORVANE_CLOUD_URL and
# QUORVANE_CLOUD_KEY in the environment (left unset, changes stay local).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
settings=()
[[ -n "${QUORVANE_CLOUD_URL+x}" ]] && settings+=("-DQUORVANE_CLOUD_URL=${QUORVANE_CLOUD_URL}")
[[ -n "${QUORVANE_CLOUD_KEY+x}" ]] && settings+=("-DQUORVANE_CLOUD_KEY=${QUORVANE_CLOUD_KEY}")
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF "${settings[@]}" >/dev/null
cmake --build build/release
exec build/release/quorvane
