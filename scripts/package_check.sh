#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: its contents, lintian, and
# a run of the unpacked launcher through its start command, from a data folder of its own,
# which proves that the installed layout finds its libraries, its module and its data.
# Runs as the user who builds (scripts/test.sh calls it through as_user).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fail() {
    echo "package check: $*" >&2
    exit 1
}

build_package
debs=("$ZARENT_PACKAGE_BUILD"/zarent_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "no single package in $ZARENT_PACKAGE_BUILD"
fi
deb="${debs[0]}"
echo "== $deb"

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

# Contents: every file in its place, and nothing in the private folder but the programs,
# the platform library and the section modules.
dpkg-deb -c "$deb" | awk '{ name = $6; for (i = 7; i <= NF; i++) name = name " " $i; print name }' \
    | sed 's/ -> .*//' >"$work/contents"
expected=(
    ./usr/bin/zarent
    ./usr/lib/zarent/Test_Zarent
    ./usr/lib/zarent/libzplatform.so
    ./usr/lib/zarent/Vt_Ring.so
    ./etc/zarent/zarent.conf
    ./usr/share/applications/zarent.desktop
    ./usr/share/icons/hicolor/scalable/apps/zarent.svg
    "./usr/share/zarent/Списки/Группа 1.doc"
    "./usr/share/zarent/Списки/Группа 7 .doc"
    ./usr/share/doc/zarent/copyright
    ./usr/share/doc/zarent/changelog.Debian.gz
    ./usr/share/doc/zarent/admin.md
    ./usr/share/man/ru/man1/zarent.1.gz
)
private=(Test_Zarent libzplatform.so Vt_Ring.so)
if [ -e "$ZARENT_BUILD/bin/Zarent_Journal" ]; then
    expected+=(./usr/lib/zarent/Zarent_Journal ./usr/bin/zarent-journal
        ./usr/share/applications/zarent-journal.desktop)
    private+=(Zarent_Journal)
fi
for path in "${expected[@]}"; do
    grep -qxF -- "$path" "$work/contents" || fail "missing from the package: $path"
done
actual_private="$(sed -n 's|^\./usr/lib/zarent/\(..*\)$|\1|p' "$work/contents" | sort)"
[ "$actual_private" = "$(printf '%s\n' "${private[@]}" | sort)" ] \
    || fail "the private folder holds ${actual_private//$'\n'/ }, expected ${private[*]}"
# No test or benchmark program of the build anywhere in the package.
for program in "$ZARENT_BUILD"/bin/*; do
    name="$(basename "$program")"
    case " ${private[*]} " in *" $name "*) continue ;; esac
    if grep -q "/$name\$" "$work/contents"; then
        fail "a build-only program is packaged: $name"
    fi
done
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/zarent/zarent.conf ] \
    || fail "the configuration is not a conffile"
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 qt6-qpa-plugins fonts-liberation2 adduser; do
    case "$depends" in *"$package"*) ;; *) fail "Depends lacks $package: $depends" ;; esac
done

# lintian exits non-zero on errors only; its warnings are listed for the reader.
lintian --fail-on error "$deb"

dpkg-deb -x "$deb" "$work/root"
start="$work/root/usr/bin/zarent"

# The start command refuses a folder it cannot work in, with the reason and an exit code of
# its own, and starts nothing. Each case: configuration line, exit code, words of the message.
mkdir -p "$work/report-is-a-file"
touch "$work/report-is-a-file/Report"
cases=(
    "DATA_DIR=$work/нет такой папки|66|нет такой папки»*не найдена"
    "DATA_DIR=данные|78|полным путём"
    "# DATA_DIR=$work|78|не задана папка данных"
    "DATA_DIR=$work/report-is-a-file|77|Нет прав на запись в папку протоколов"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r line want words <<<"$entry"
    printf '%s\n' "$line" >"$work/bad.conf"
    code=0
    message="$(ZARENT_CONFIG="$work/bad.conf" "$start" 2>&1 >/dev/null)" || code=$?
    [ "$code" -eq "$want" ] || fail "\"$line\" gave exit code $code, not $want: $message"
    # shellcheck disable=SC2254 # the words are a pattern
    case "$message" in *$words*) ;; *) fail "\"$line\" gave an unclear message: $message" ;; esac
done

# A folder name is data, never shell code.
data="$work/данные \$(touch $work/injected); \`touch $work/injected\`"
mkdir -p "$data/Report"
cp -r "$work/root/usr/share/zarent/Списки" "$data/"
printf '# test\nDATA_DIR = %s  \n' "$data" >"$work/zarent.conf"

# The run: registration through the first name of "Группа 1", one answer in training, and
# back to the launcher, driven as a person would under a virtual X server.
drive() {
    set -euo pipefail
    env -u LD_LIBRARY_PATH ZARENT_CONFIG="$work/zarent.conf" "$start" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null' EXIT
    click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.5; }
    launcher="$(timeout 30 xdotool search --sync --onlyvisible --name 'ЗЕЛОР' | head -n 1)" \
        || { echo "the launcher window did not appear" >&2; exit 1; }
    click "$launcher" 100 187   # section 1
    click "$launcher" 60 431    # Группа 1
    click "$launcher" 340 431   # the first name
    click "$launcher" 650 431   # Тренировка
    click "$launcher" 661 495   # Начать работу
    module="$(timeout 30 xdotool search --sync --onlyvisible --name 'Круговые диаграммы' | head -n 1)" \
        || { echo "the module window did not appear" >&2; exit 1; }
    grep -F "$work/root/usr/lib/zarent/" "/proc/$pid/maps" | awk '{ print $6 }' | sort -u \
        >"$work/mapped"
    click "$module" 392 131     # ОТВЕТ
    for _ in $(seq 50); do
        [ -n "$(find "$data/Report" -name '*.pkd' -size 512c)" ] && break
        sleep 0.2
    done
    readlink "/proc/$pid/cwd" >"$work/cwd"
    click "$module" 745 49      # Выход
    timeout 30 xdotool search --sync --onlyvisible --name 'ЗЕЛОР' >/dev/null \
        || { echo "the launcher did not come back" >&2; exit 1; }
}
export work start data
xvfb-run -a -s "-screen 0 1280x1024x24" env -u QT_QPA_PLATFORM bash -c "$(declare -f drive); drive"

for library in Vt_Ring.so libzplatform.so; do
    grep -qxF "$work/root/usr/lib/zarent/$library" "$work/mapped" \
        || fail "$library was not loaded from the unpacked private folder"
done
[ "$(cat "$work/cwd")" = "$data" ] || fail "the launcher ran in $(cat "$work/cwd"), not in $data"
[ ! -e "$work/injected" ] || fail "the configured folder name was run as shell code"
first_name="$(iconv -f CP1251 -t UTF-8 "$data/Списки/Группа 1.doc" | head -n 1 | tr -d '\r')"
[ -f "$data/Report/$first_name.pkd" ] \
    || fail "no protocol for \"$first_name\": $(ls "$data/Report")"
[ "$(stat -c %s "$data/Report/$first_name.pkd")" -eq 512 ] \
    || fail "the protocol does not hold the first record and one answer"
echo "package check: passed"
