# Shared by the set-up, run, test and bench scripts; sourced, not run.

ZARENT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZARENT_BUILD="$ZARENT_ROOT/build"
# The package is built apart from the tests: only the programs, without GoogleTest, Google
# Benchmark or Qt Test, so that a build for a lab never needs them.
ZARENT_PACKAGE_BUILD="$ZARENT_ROOT/build-package"

# The scripts run as the calling user and ask for root only to install packages. Called
# through "sudo" all the same, the build and the program belong to the user who called
# sudo, so that the clone holds no files of root's; run as root (a container), root's.
as_user() {
    if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        # sudo keeps only some of the caller's variables; the display ones are needed.
        local keep=() name
        for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_RUNTIME_DIR LANG LC_ALL LC_TIME; do
            if [ -n "${!name:-}" ]; then
                keep+=("$name=${!name}")
            fi
        done
        sudo -u "$SUDO_USER" -- env "${keep[@]}" "$@"
    else
        "$@"
    fi
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Нужны права администратора: запустите от имени root или установите sudo." >&2
        exit 1
    fi
}

# Installs those of the given Debian packages that are not installed yet.
install_missing() {
    local missing=() package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Устанавливаются пакеты: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 "${missing[@]}"
    fi
}

# Configures and builds the named targets, or everything when none is named.
build() {
    local targets=()
    if [ "$#" -gt 0 ]; then
        targets=(--target "$@")
    fi
    as_user cmake -S "$ZARENT_ROOT" -B "$ZARENT_BUILD"
    as_user cmake --build "$ZARENT_BUILD" -j "$(nproc)" "${targets[@]}"
}

# Configures the programs-only build and makes the Debian package in it.
build_package() {
    as_user cmake -S "$ZARENT_ROOT" -B "$ZARENT_PACKAGE_BUILD" -DBUILD_TESTING=OFF -DZARENT_BUILD_BENCHMARKS=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    rm -f "$ZARENT_PACKAGE_BUILD"/zarent_*.deb
    as_user cmake --build "$ZARENT_PACKAGE_BUILD" --target package -j "$(nproc)"
}
