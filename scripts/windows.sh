#!/usr/bin/env bash
# Builds the Windows version on this Debian machine: Qt for MinGW once into a cache folder
# outside the clone, then the project, its tests under Wine, and a ZIP and an installer.
#   scripts/windows.sh        everything
#   scripts/windows.sh qt     only Qt (the long part; an interrupted build goes on where it stopped)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

QT_VERSION=6.4.2
QT_CACHE="${ZARENT_QT_CACHE:-$HOME/.cache/zarent/qt-mingw-$QT_VERSION}"
QT_PREFIX="$QT_CACHE/prefix"
TOOLCHAIN="$ZARENT_ROOT/cmake/mingw-w64-x86_64.cmake"
WIN_BUILD="$ZARENT_ROOT/build-windows"

install_missing \
    cmake ninja-build dpkg-dev xz-utils \
    g++-mingw-w64-x86-64-posix wine64 nsis \
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n \
    googletest

# apt-get source needs source lines; they are made from the machine's own binary ones.
enable_sources() {
    if apt-get source --print-uris qt6-base >/dev/null 2>&1; then
        return
    fi
    local list
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        list=/etc/apt/sources.list.d/zarent-sources.sources
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$QT_CACHE/sources.tmp"
    else
        list=/etc/apt/sources.list.d/zarent-sources.list
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$QT_CACHE/sources.tmp"
    fi
    echo "Добавляются источники исходных текстов пакетов: $list"
    as_root install -m 644 "$QT_CACHE/sources.tmp" "$list"
    rm "$QT_CACHE/sources.tmp"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update
}

# Debian's source of the same version as the installed host Qt, whose tools (moc, rcc, uic)
# the cross build uses.
fetch_source() {
    local package="$1" binary="$2" dir="$QT_CACHE/src/$1"
    if [ -f "$dir/.fetched" ]; then
        return
    fi
    local version
    version="$(dpkg-query -W -f='${source:Version}' "$binary")"
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source --download-only "$package=$version" && dpkg-source -x ./*.dsc tree)
    touch "$dir/.fetched"
}

# Configures once, then builds and installs; ninja resumes a build that was cut off.
build_qt_module() {
    local package="$1" name="$2"
    shift 2
    local stamp="$QT_CACHE/.$name-installed" build="$QT_CACHE/build/$name"
    if [ -f "$stamp" ]; then
        return
    fi
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$QT_CACHE/src/$package/tree" -B "$build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DZARENT_QT_MINGW_PREFIX="$QT_PREFIX" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@"
    fi
    nice -n 19 cmake --build "$build" -j "$(nproc)"
    cmake --install "$build"
    touch "$stamp"
}

build_qt() {
    mkdir -p "$QT_CACHE"
    enable_sources
    fetch_source qt6-base qt6-base-dev
    # Debian's cleaned source lacks the bundled tablet and SQLite code; this system needs
    # neither, nor the network, D-Bus, SQL or OpenGL modules.
    build_qt_module qt6-base qtbase \
        -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF \
        -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
    fetch_source qt6-svg qt6-svg-dev
    build_qt_module qt6-svg qtsvg
    # Translations are data, the same on every platform: Debian's compiled ones are used.
    mkdir -p "$QT_PREFIX/translations"
    cp /usr/share/qt6/translations/qt_ru.qm /usr/share/qt6/translations/qtbase_ru.qm "$QT_PREFIX/translations/"
}

build_qt
if [ "${1:-}" = qt ]; then
    exit 0
fi
