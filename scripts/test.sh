#!/usr/bin/env bash
# Sets up and builds, then runs every test headless and checks the Debian package.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ZARENT_ROOT/scripts/setup.sh"
build

# The module once more under AddressSanitizer: twenty runs loaded, used and unloaded in one
# process, so that nothing of a run is touched after its library is gone.
asan_build="$ZARENT_ROOT/build-asan"
as_user cmake -S "$ZARENT_ROOT" -B "$asan_build" -DZARENT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
as_user cmake --build "$asan_build" --target module_library_tests -j "$(nproc)"
as_user env QT_QPA_PLATFORM=offscreen ZARENT_MODULE_CYCLES=20 "$asan_build/bin/module_library_tests"

as_user env QT_QPA_PLATFORM=offscreen ctest --test-dir "$ZARENT_BUILD" --output-on-failure -j "$(nproc)"

# Every reader of data that others can write, fuzzed a short while over its corpus.
"$ZARENT_ROOT/scripts/fuzz.sh" 15

as_user "$ZARENT_ROOT/scripts/package_check.sh"
