#!/usr/bin/env bash
# Sets up, then builds the programs alone and makes the Debian package
# build-package/zarent_<version>_<arch>.deb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ZARENT_ROOT/scripts/setup.sh"
build_package
ls "$ZARENT_PACKAGE_BUILD"/zarent_*.deb
