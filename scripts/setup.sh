#!/usr/bin/env bash
# Installs what building, testing and running need: only the packages that are missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing \
    build-essential cmake git \
    dpkg-dev file lintian xdotool acl \
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n \
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev \
    fonts-liberation2 fonts-dejavu-core \
    xvfb xauth \
    clang libclang-rt-14-dev
