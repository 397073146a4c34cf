#!/usr/bin/env bash
# Sets up and builds, then runs every test headless.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ZARENT_ROOT/scripts/setup.sh"
as_user env QT_QPA_PLATFORM=offscreen ctest --test-dir "$ZARENT_BUILD" --output-on-failure -j "$(nproc)"
