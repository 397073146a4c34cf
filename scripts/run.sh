#!/usr/bin/env bash
# Sets up and builds what runs, then starts the launcher in run/, which holds the sample
# group lists and receives the protocols in run/Report: the module's writer program is
# pointed at run/ by a configuration of its own (run/zarent.conf, through ZARENT_CONFIG).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The programs and libraries that run; a new program joins with its target name.
RUN_TARGETS=(Test_Zarent zplatform Vt_Ring Zarent_Writer Zarent_Journal Zarent_Sample)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MSG'
Нет графического дисплея (переменные DISPLAY и WAYLAND_DISPLAY не заданы), окно показать негде.
Запустите из графического сеанса рабочего стола или в виртуальном дисплее:
    xvfb-run -a scripts/run.sh
MSG
    exit 1
fi

"$ZARENT_ROOT/scripts/setup.sh"
build "${RUN_TARGETS[@]}"

RUN_DIR="$ZARENT_ROOT/run"
as_user mkdir -p "$RUN_DIR"
# The sample lists seed the folder once; lists edited there are kept.
as_user cp -rn "$ZARENT_ROOT/site/." "$RUN_DIR/"
# On the first run, sample protocols of those groups, so that the journal has something to show.
if [ ! -d "$RUN_DIR/Report" ]; then
    as_user "$ZARENT_BUILD/bin/Zarent_Sample" "$RUN_DIR/Списки" "$RUN_DIR/Report"
fi
# The writer built here runs with the user's rights and takes another configuration than
# the installed one; the value is a full path, read literally.
printf 'DATA_DIR=%s\n' "$RUN_DIR" | as_user tee "$RUN_DIR/zarent.conf" >/dev/null
export ZARENT_CONFIG="$RUN_DIR/zarent.conf"
cd "$RUN_DIR"
as_user env ZARENT_CONFIG="$ZARENT_CONFIG" "$ZARENT_BUILD/bin/Test_Zarent"
