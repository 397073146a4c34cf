#!/usr/bin/env bash
# Builds the Windows version on this Debian machine: Qt for MinGW (qtbase, with GoogleTest and
# Google Benchmark) once into a cache folder outside the clone, then the project, its tests under
# Wine, and a ZIP and an NSIS installer.
#   scripts/windows.sh        everything
#   scripts/windows.sh qt     only the cache (the long part; an interrupted build goes on where
#                             it stopped when the script is run again)
#   scripts/windows.sh bench  build, then the benchmarks under Wine (Wine is not Windows: its
#                             figures only compare with the Linux ones of the same machine)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

QT_VERSION=6.4.2
user_home="$(getent passwd "${SUDO_USER:-$(id -un)}" | cut -d: -f6)"
QT_CACHE="${ZARENT_QT_CACHE:-$user_home/.cache/zarent/qt-mingw-$QT_VERSION}"
WIN_PREFIX="$QT_CACHE/prefix"
TOOLCHAIN="$ZARENT_ROOT/cmake/mingw-w64-x86_64.cmake"
WIN_BUILD="$ZARENT_ROOT/build-windows"
# Debian's Qt supplies the tools that run during the build (moc, rcc, uic).
HOST_QT=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
CROSS=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DZARENT_QT_MINGW_PREFIX="$WIN_PREFIX")

# The Linux build's packages first: the build machine's own tools are built with them.
"$ZARENT_ROOT/scripts/setup.sh"
install_missing ninja-build xz-utils patch g++-mingw-w64-x86-64-posix wine64 nsis googletest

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

# Debian's source of the same version as the installed package named second, unpacked into
# src/<package>/tree with our fixes applied. Archives already in that folder are used as they
# are (apt checks them).
fetch_source() {
    local package="$1" binary="$2" dir="$QT_CACHE/src/$1"
    if [ -f "$dir/.fetched" ]; then
        return
    fi
    local version
    version="$(dpkg-query -W -f='${source:Version}' "$binary")"
    mkdir -p "$dir"
    rm -rf "$dir/tree"
    if ! (cd "$dir" && as_user apt-get source --download-only "$package=$version"); then
        echo "Не удалось получить исходные тексты $package $version." >&2
        echo "Положите их архивы (.dsc, .orig.tar.*, .debian.tar.*) в $dir и запустите скрипт снова." >&2
        exit 1
    fi
    (cd "$dir" && as_user dpkg-source -x ./"${package}_${version#*:}.dsc" tree)
    # Fixes of our own for this cross build (cmake/qt-patches/<package>-*.patch).
    local fix
    for fix in "$ZARENT_ROOT/cmake/qt-patches/$package"-*.patch; do
        if [ -f "$fix" ]; then
            as_user patch -p1 -d "$dir/tree" <"$fix"
        fi
    done
    touch "$dir/.fetched"
}

# Configures once, then builds and installs into the prefix; ninja resumes a build that was
# cut off. The build is niced: it is long, and the machine may be shared.
build_cached() {
    local name="$1" source="$2"
    shift 2
    local stamp="$QT_CACHE/.$name-installed" build="$QT_CACHE/build/$name"
    if [ -f "$stamp" ]; then
        return
    fi
    if [ ! -f "$build/build.ninja" ]; then
        as_user cmake -S "$source" -B "$build" "${CROSS[@]}" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$WIN_PREFIX" "$@"
    fi
    as_user nice -n 19 cmake --build "$build" -j "$(nproc)"
    as_user cmake --install "$build"
    # The objects are not needed again; the installed prefix is what later runs use.
    rm -rf "$build"
    touch "$stamp"
}

build_cache() {
    as_user mkdir -p "$QT_CACHE"
    enable_sources
    fetch_source qt6-base qt6-base-dev
    # Debian's cleaned source lacks the bundled tablet code; the network, D-Bus, SQL and
    # OpenGL modules this system does not use.
    build_cached qtbase "$QT_CACHE/src/qt6-base/tree" "${HOST_QT[@]}" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF \
        -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
    build_cached googletest /usr/src/googletest -DBUILD_GMOCK=OFF
    fetch_source benchmark libbenchmark-dev
    # Its version comes from git, which a source package has not: given as Debian does.
    build_cached benchmark "$QT_CACHE/src/benchmark/tree" \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DGIT_VERSION="$(dpkg-query -W -f='${source:Upstream-Version}' libbenchmark-dev)"
    # Translations are data, the same on every platform: Debian's compiled ones are used.
    as_user mkdir -p "$WIN_PREFIX/translations"
    as_user cp /usr/share/qt6/translations/qtbase_ru.qm "$WIN_PREFIX/translations/"
}

build_cache
if [ "${1:-}" = qt ]; then
    exit 0
fi

# The build machine's own tools, built with Debian's Qt: the rasteriser draws the pictures for a
# Qt without SVG support (Debian's qtsvg source is not always to be had).
as_user cmake -S "$ZARENT_ROOT" -B "$WIN_BUILD/host" -G Ninja -DCMAKE_BUILD_TYPE=Release
as_user cmake --build "$WIN_BUILD/host" --target Zarent_Rasterise
as_user cmake -S "$ZARENT_ROOT" -B "$WIN_BUILD" "${CROSS[@]}" "${HOST_QT[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DZARENT_RASTERISE="$WIN_BUILD/host/bin/Zarent_Rasterise"
as_user cmake --build "$WIN_BUILD" -j "$(nproc)"

# Wine's folder is made once here, not by programs starting side by side, and one Wine server
# serves them all, started apart from their output: CTest reads a test program's output to
# its end, which a server the program started would hold open for seconds after it ends.
wine_server() {
    as_user env WINEPREFIX="$WIN_BUILD/wine/prefix" wineserver "$@" </dev/null >/dev/null 2>&1
}
as_user mkdir -p "$WIN_BUILD/wine/prefix"
# One left by a run that was cut off would refuse a second; it is told to stop, and waited for.
wine_server --kill || true
wine_server --wait || true
wine_server --persistent
trap 'wine_server --kill || true' EXIT
as_user "$WIN_BUILD/wine-run.sh" wineboot --init </dev/null >/dev/null 2>&1
# The first program that draws starts Wine's display services, which takes seconds, more than
# CTest waits for a test program to list its tests: one does it beforehand.
as_user env QT_QPA_PLATFORM=offscreen "$WIN_BUILD/wine-run.sh" "$WIN_BUILD/bin/picture_tests.exe" \
    --gtest_list_tests </dev/null >/dev/null 2>&1
if [ "${1:-}" = bench ]; then
    bin="$WIN_BUILD/bin"
    as_user env QT_QPA_PLATFORM=offscreen "$WIN_BUILD/wine-run.sh" "$bin/launcher_startup_bench.exe"
    for program in "$bin"/bench_*.exe; do
        echo "== $(basename "$program")"
        as_user env QT_QPA_PLATFORM=offscreen "$WIN_BUILD/wine-run.sh" "$program"
    done
    exit 0
fi
# Now and then a journal test's process, its threads ended and its result written, waits
# forever on Wine's server on its way out (seen with Wine 8; the process is gone on Windows):
# such a test is stopped after two minutes and run again, up to three times.
as_user env QT_QPA_PLATFORM=offscreen ctest --test-dir "$WIN_BUILD" --output-on-failure -j "$(nproc)" \
    --timeout 120 --repeat after-timeout:3

(cd "$WIN_BUILD" && as_user cpack -G "ZIP;NSIS")
echo "Установщик и архив для Windows: $WIN_BUILD/Zarent-*-win64.exe, $WIN_BUILD/Zarent-*-win64.zip"
