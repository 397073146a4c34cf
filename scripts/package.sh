#!/usr/bin/env bash
# Sets up and builds, then makes the Debian package build/zarent_<version>_<arch>.deb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ZARENT_ROOT/scripts/setup.sh"
build
as_user cmake --build "$ZARENT_BUILD" --target package -j "$(nproc)"
ls "$ZARENT_BUILD"/zarent_*.deb
