#!/usr/bin/env bash
# Builds the fuzz targets of the readers of outside data with clang and runs each over a
# copy of its corpus (fuzz/corpus/<target>/) for the given seconds (default 15), one after
# the other; a finding ends the run with its input saved beside the copy.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds="${1:-15}"
fuzz_build="$ZARENT_ROOT/build-fuzz"
targets=()
for corpus in "$ZARENT_ROOT"/fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
done

as_user cmake -S "$ZARENT_ROOT" -B "$fuzz_build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZARENT_FUZZ=ON -DBUILD_TESTING=OFF -DZARENT_BUILD_BENCHMARKS=OFF
as_user cmake --build "$fuzz_build" -j "$(nproc)" --target "${targets[@]}"

# The inputs the fuzzer adds go to a copy, so that the repository's corpus stays as it is.
work="$(as_user mktemp -d)"
for target in "${targets[@]}"; do
    as_user mkdir "$work/$target"
    as_user cp -R "$ZARENT_ROOT/fuzz/corpus/$target/." "$work/$target/"
    echo "Фаззинг $target: $seconds с"
    if ! as_user "$fuzz_build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$work/$target-" "$work/$target" 2>"$work/$target.log"; then
        tail -n 60 "$work/$target.log" >&2
        echo "Фаззинг $target нашёл ошибку; вход и журнал в $work" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" || true
done
rm -rf "$work"
