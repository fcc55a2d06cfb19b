#!/usr/bin/env bash
# Builds the dispatcher fuzz target with clang in its own build folder and runs
# it for a bounded time. Crash inputs are kept in regressions/, where the
# bridge tests replay them.
# Usage: native/fuzz/run.sh [seconds]   (default 60)
# QV_FUZZ_BUILD_DIR overrides the build folder (default <repo>/build-fuzz).
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${QV_FUZZ_BUILD_DIR:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_dispatch

# New inputs go to a scratch folder; the committed corpus is only read.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$here/regressions"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/native/fuzz/fuzz_dispatch" \
  -max_total_time="$seconds" \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -max_len=8192 \
  -print_final_stats=1 \
  -dict="$here/dispatch.dict" \
  -artifact_prefix="$here/regressions/" \
  "$scratch" "$here/corpus" "$here/regressions"
