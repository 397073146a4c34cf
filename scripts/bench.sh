#!/usr/bin/env bash
# Sets up and builds, then runs the benchmarks: the launcher's start-up against a bare
# Qt window (headless, and on an X server where there is one or xvfb-run can start one),
# then every other benchmark program of the build, headless.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ZARENT_ROOT/scripts/setup.sh"
build
bin="$ZARENT_BUILD/bin"

as_user env QT_QPA_PLATFORM=offscreen "$bin/launcher_startup_bench"
if [ -n "${DISPLAY:-}" ]; then
    as_user env -u QT_QPA_PLATFORM "$bin/launcher_startup_bench"
else
    as_user xvfb-run -a -s "-screen 0 1024x768x24" env -u QT_QPA_PLATFORM "$bin/launcher_startup_bench"
fi

for program in "$bin"/bench_*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    as_user env QT_QPA_PLATFORM=offscreen "$program"
done
