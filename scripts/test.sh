#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test tier:
# native unit tests (CTest), front-end unit tests (Vitest) and type check, a bounded fuzz run,
# and the end-to-end tests in the real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test

# The test build talks to the local stand-in of the hosted backend.
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=ON \
  -DQUORVANE_CLOUD_URL=http://127.0.0.1:54987 \
  -DQUORVANE_CLOUD_KEY=sb_publishable_localstandin_0000000000000000 >/dev/null
cmake --build "$build"

status=0
run() {
  echo
  echo "=== $1"
  shift
  "$@" || status=1
}

run "Native unit tests" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
run "Front-end unit tests" bash -c 'cd web && npm test --silent'
run "Front-end type check" bash -c 'cd web && npm run typecheck --silent'
if [[ -x native/fuzz/run.sh ]]; then
  run "Fuzzing the dispatcher (bounded)" native/fuzz/run.sh "${QUORVANE_FUZZ_SECONDS:-60}"
fi
if [[ -d e2e ]]; then
  run "End-to-end tests" env QUORVANE_AUTOMATION_BIN="$PWD/$build/quorvane-automation" \
    node --test --test-concurrency=1 e2e/
fi

echo
if ((status)); then echo "Some test tiers failed."; else echo "All test tiers passed."; fi
exit "$status"
