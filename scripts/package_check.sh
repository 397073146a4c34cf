#!/usr/bin/env bash
# Builds the Debian package and checks it: its contents and the writer's rights in it,
# lintian, the start command's refusals, and a run of the unpacked launcher through its start
# command, from a data folder of its own, which proves that the installed layout finds its
# libraries, its module and its data. Run as root (a throwaway machine or container), it also
# installs the package here and checks what the maintainer script made: the groups, the
# writer's setgid bit, the data folder's rights, and zarent-check on them.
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
    ./usr/sbin/zarent-check
    ./usr/lib/zarent/Test_Zarent
    ./usr/lib/zarent/libzplatform.so
    ./usr/lib/zarent/Vt_Ring.so
    ./etc/zarent/zarent.conf
    ./usr/share/applications/zarent.desktop
    ./usr/share/icons/hicolor/scalable/apps/zarent.svg
    "./usr/share/doc/zarent/examples/Списки/Группа 1.doc"
    "./usr/share/doc/zarent/examples/Списки/Группа 7 .doc"
    ./usr/share/doc/zarent/copyright
    ./usr/share/doc/zarent/changelog.Debian.gz
    ./usr/share/doc/zarent/admin.md
    ./usr/share/man/ru/man1/zarent.1.gz
)
private=(Test_Zarent libzplatform.so Vt_Ring.so)
if [ -e "$ZARENT_PACKAGE_BUILD/bin/Zarent_Journal" ]; then
    expected+=(./usr/lib/zarent/Zarent_Journal ./usr/bin/zarent-journal
        ./usr/share/applications/zarent-journal.desktop)
    private+=(Zarent_Journal)
fi
if [ -e "$ZARENT_PACKAGE_BUILD/bin/Zarent_Writer" ]; then
    expected+=(./usr/lib/zarent/Zarent_Writer)
    private+=(Zarent_Writer)
fi
for path in "${expected[@]}"; do
    grep -qxF -- "$path" "$work/contents" || fail "missing from the package: $path"
done
# Nothing of the samples anywhere but the examples: the live data folder is the site's own.
if grep -v '^\./usr/share/doc/zarent/examples/' "$work/contents" | grep -q '\.doc$\|\.pkd$'; then
    fail "a sample list or protocol outside the examples: $(grep '\.doc$\|\.pkd$' "$work/contents" \
        | grep -v '^\./usr/share/doc/zarent/examples/' | head -n 3)"
fi
grep -q '^\./usr/share/doc/zarent/examples/Report/.*\.pkd$' "$work/contents" \
    || fail "no sample protocols in the examples"
# The writer is packaged root:root 0755 like every file of a Debian package; the maintainer
# script gives it the data group and the setgid bit (checked below when installed). A setgid
# bit in the package itself would belong to root's group.
if grep -qxF ./usr/lib/zarent/Zarent_Writer "$work/contents"; then
    writer_entry="$(dpkg-deb -c "$deb" | awk '$6 == "./usr/lib/zarent/Zarent_Writer" { print $1, $2 }')"
    [ "$writer_entry" = "-rwxr-xr-x root/root" ] \
        || fail "the writer is packaged as \"$writer_entry\", not -rwxr-xr-x root/root"
fi
actual_private="$(sed -n 's|^\./usr/lib/zarent/\(..*\)$|\1|p' "$work/contents" | sort)"
[ "$actual_private" = "$(printf '%s\n' "${private[@]}" | sort)" ] \
    || fail "the private folder holds ${actual_private//$'\n'/ }, expected ${private[*]}"
# No test or benchmark program of the build anywhere in the package.
for program in "$ZARENT_BUILD"/bin/*; do
    [ -e "$program" ] || continue
    name="$(basename "$program")"
    case " ${private[*]} " in *" $name "*) continue ;; esac
    if grep -q "/$name\$" "$work/contents"; then
        fail "a build-only program is packaged: $name"
    fi
done
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/zarent/zarent.conf ] \
    || fail "the configuration is not a conffile"
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 qt6-qpa-plugins fonts-liberation2 adduser acl; do
    case "$depends" in *"$package"*) ;; *) fail "Depends lacks $package: $depends" ;; esac
done

# lintian exits non-zero on errors only; its warnings are listed for the reader.
lintian --fail-on error "$deb"

dpkg-deb -x "$deb" "$work/root"
start="$work/root/usr/bin/zarent"

# The start command refuses a folder it cannot work in, with the reason and an exit code of
# its own, and starts nothing. Each case: folder name, how it is made, exit code, words of
# the message.
make_case() { # folder how
    mkdir -p "$1"
    case "$2" in
        report-file) touch "$1/Report" ;;
        world-writable) chmod 0777 "$1" ;;
        report-world-writable) mkdir "$1/Report" && chmod 0777 "$1/Report" ;;
        sticky-world-writable) chmod 1777 "$1" ;;
        report-link) mkdir "$1/elsewhere" && ln -s elsewhere "$1/Report" ;;
        lists-link) ln -s /tmp "$1/Списки" ;;
        plain) ;;
    esac
}
cases=(
    "DATA_DIR=$work/нет такой папки|-|66|нет такой папки»*не найдена"
    "DATA_DIR=данные|-|78|полным путём"
    "# DATA_DIR=$work|-|78|не задана папка данных"
    "DATA_DIR=$work/case-report-file|report-file|77|Report» — не папка"
    "DATA_DIR=$work/case-world|world-writable|77|открыта на запись всем"
    "DATA_DIR=$work/case-sticky|sticky-world-writable|77|открыта на запись всем"
    "DATA_DIR=$work/case-report-world|report-world-writable|77|Report» открыта на запись всем"
    "DATA_DIR=$work/case-report-link|report-link|77|Report» — символическая ссылка"
    "DATA_DIR=$work/case-lists-link|lists-link|77|Списки» — символическая ссылка"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r line how want words <<<"$entry"
    [ "$how" = - ] || make_case "${line#DATA_DIR=}" "$how"
    printf '%s\n' "$line" >"$work/bad.conf"
    code=0
    message="$(ZARENT_CONFIG="$work/bad.conf" "$start" 2>&1 >/dev/null)" || code=$?
    [ "$code" -eq "$want" ] || fail "\"$line\" ($how) gave exit code $code, not $want: $message"
    # shellcheck disable=SC2254 # the words are a pattern
    case "$message" in *$words*) ;; *) fail "\"$line\" ($how) gave an unclear message: $message" ;; esac
done
# A folder the account cannot read: root reads everything, so the case runs as nobody.
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$work/case-closed"
    chmod 0700 "$work/case-closed"
    chmod 0755 "$work" "$work/root" "$work/root/usr" "$work/root/usr/bin"
    printf 'DATA_DIR=%s\n' "$work/case-closed" >"$work/closed.conf"
    chmod 0644 "$work/closed.conf"
    code=0
    message="$(setpriv --reuid=nobody --regid=nogroup --clear-groups -- env ZARENT_CONFIG="$work/closed.conf" \
        "$start" 2>&1 >/dev/null)" || code=$?
    if [ "$code" -ne 77 ] || [[ "$message" != *"Нет прав на чтение папки данных"* ]]; then
        fail "an unreadable data folder gave exit code $code: $message"
    fi
fi

# A folder name is data, never shell code.
data="$work/данные \$(touch $work/injected); \`touch $work/injected\`"
mkdir -p "$data/Report"
cp -r "$work/root/usr/share/doc/zarent/examples/Списки" "$data/"
# A byte-order mark before the first line, as an editor of another system writes it.
printf '\xEF\xBB\xBFDATA_DIR = %s  \n' "$data" >"$work/zarent.conf"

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

if [ "$(id -u)" -ne 0 ]; then
    echo "package check: not run as root, so the package is not installed here and its rights are not checked"
    echo "package check: passed"
    exit 0
fi

# Installed here: the groups, the writer's group and setgid bit, and the default data folder.
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
for group in zarent-data zarent-lecturers; do
    getent group "$group" >/dev/null || fail "the installation made no group $group"
done
[ -z "$(getent group zarent-data | cut -d: -f4)" ] || fail "zarent-data has members: $(getent group zarent-data)"
writer=/usr/lib/zarent/Zarent_Writer
has_writer=false
if [ -e "$writer" ]; then
    has_writer=true
    [ "$(stat -c '%U %G %a' "$writer")" = "root zarent-data 2755" ] \
        || fail "the installed writer is $(stat -c '%U %G %a' "$writer"), not root zarent-data 2755"
fi

# The administrator's check passes on the folder the installation made, and names what is
# wrong in a folder opened wrongly: each case a change to a sound folder, the words expected.
# Without a writer in the package its absence is the one error the check may report.
checked() { # config; leaves the output in $work/check.out, the errors in $work/check.err
    code=0
    ZARENT_CONFIG="$1" /usr/sbin/zarent-check >"$work/check.out" 2>&1 || code=$?
    grep '^\[ОШИБКА\]' "$work/check.out" >"$work/check.err" || true
    if [ "$has_writer" = false ]; then
        sed -i '/программа записи .* не установлена/d' "$work/check.err"
    fi
}
checked /etc/zarent/zarent.conf
[ ! -s "$work/check.err" ] || fail "zarent-check on the installed folder: $(cat "$work/check.out")"
if [ "$has_writer" = true ] && [ "$code" -ne 0 ]; then
    fail "zarent-check exited $code on the installed folder: $(cat "$work/check.out")"
fi

sound_folder() { # folder
    rm -rf -- "$1"
    install -d -o root -g root -m 0755 "$1"
    install -d -o root -g zarent-data -m 2770 "$1/Report"
    setfacl -m g:zarent-lecturers:rX -d -m g:zarent-lecturers:rX "$1/Report"
    install -d -o root -g zarent-lecturers -m 2775 "$1/Списки"
    printf 'protocol' >"$1/Report/Иванов.pkd"
    chmod 0660 "$1/Report/Иванов.pkd"
    printf 'list' >"$1/Списки/Группа 1.doc"
    chmod 0664 "$1/Списки/Группа 1.doc"
}
folder="$work/check-data"
printf 'DATA_DIR=%s\n' "$folder" >"$work/check.conf"
check_cases=(
    "true|"
    "chmod 0775 \"\$folder\"|права 0755"
    "chmod 02777 \"\$folder/Report\"|nobody смог создать протокол"
    "chmod 0664 \"\$folder/Report/Иванов.pkd\"|открытые остальным"
    "setfacl -b \"\$folder/Report\"|нет ACL для чтения группой zarent-lecturers"
    "chmod 0666 \"\$folder/Списки/Группа 1.doc\"|списки, открытые на запись всем"
    "chmod 0777 \"\$folder/Списки\"|nobody смог создать список"
    "rm -rf \"\$folder/Report\" && ln -s /tmp \"\$folder/Report\"|Report» — не папка или символическая ссылка"
)
for entry in "${check_cases[@]}"; do
    IFS='|' read -r change words <<<"$entry"
    sound_folder "$folder"
    eval "$change"
    checked "$work/check.conf"
    if [ -z "$words" ]; then
        [ ! -s "$work/check.err" ] || fail "zarent-check on a sound folder: $(cat "$work/check.out")"
        grep -q 'блокировка файла .* не пускает другой процесс и снимается' "$work/check.out" \
            || fail "zarent-check did not prove the lock: $(cat "$work/check.out")"
    else
        [ "$code" -eq 1 ] || fail "zarent-check exited $code after \"$change\": $(cat "$work/check.out")"
        grep -qF -- "$words" "$work/check.err" \
            || fail "zarent-check did not name \"$words\" after \"$change\": $(cat "$work/check.out")"
    fi
done
echo "package check: passed"
