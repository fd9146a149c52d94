#!/usr/bin/env bash
# Extraction of a data pack against `tar -xf` of the same files from an uncompressed tar,
# each into an empty directory, side by side in one run. All are timed from outside as whole
# processes; each case runs several times in rotating order and the medians are compared.
# Ours runs twice: the boot's own path (the pack read from its file as the records are written,
# small contents through one buffer and large ones copied by the kernel; the ratio the target is
# set on) and with the pack read into a fresh heap buffer (for comparison: the first touch of
# 200 MB of new memory costs about as much as the writes). tar runs twice too: plain `tar -xf`, and lean (`--no-same-owner
# --no-same-permissions -m -b 2048`, as a user who only wants the files runs it).
# Peak memory: ours (the median of its runs' resident high-water marks) beside the same
# extraction with the whole pack mapped and kept (one untimed run).
#
#   bench/shell/compare_extract.sh [BUILD_DIR] [REPEATS]
#
# Needs the targets tv_extract_bench and tvpack built in BUILD_DIR (default: build).
set -euo pipefail

BUILD=${1:-build}
REPEATS=${2:-5}
BENCH=$BUILD/bench/shell/tv_extract_bench
TVPACK=$BUILD/tools/tvpack/tvpack
for tool in "$BENCH" "$TVPACK"; do
    [[ -x $tool ]] || { echo "missing $tool: build tv_extract_bench and tvpack first" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/tv-extract-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

now() { echo "${EPOCHREALTIME/,/.}"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_case() {
    local name=$1 files=$2 bytes=$3
    local dir=$WORK/$name
    mkdir -p "$dir"
    "$BENCH" make --files "$files" --bytes "$bytes" --out "$dir/src"
    "$TVPACK" build --src "$dir/src" --out "$dir/pack" > /dev/null
    tar -cf "$dir/files.tar" -C "$dir/src/files" .
    rm -rf "$dir/src"
    sync
    local tarTimes=() leanTimes=() mapTimes=() readTimes=() peaks=()
    for ((r = 0; r < REPEATS; ++r)); do
        for turn in 0 1 2 3; do
            # Rotate the order so write-back of the previous run's files hits all alike.
            local start
            case $(( (r + turn) % 4 )) in
            0)
                rm -rf "$dir/t"; mkdir "$dir/t"
                start=$(now)
                tar -xf "$dir/files.tar" -C "$dir/t"
                tarTimes+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')") ;;
            1)
                rm -rf "$dir/o"; mkdir "$dir/o"
                start=$(now)
                local printed
                printed=$("$BENCH" extract --pack "$dir/pack/data.tavrekosh" --target "$dir/o/" --load file)
                mapTimes+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
                peaks+=("${printed#* }") ;;
            2)
                rm -rf "$dir/r"; mkdir "$dir/r"
                start=$(now)
                "$BENCH" extract --pack "$dir/pack/data.tavrekosh" --target "$dir/r/" --load read > /dev/null
                readTimes+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')") ;;
            3)
                # tar as run by a user who only wants the files: no owner, mode or time restored
                # (three system calls per file as root), large blocks.
                rm -rf "$dir/l"; mkdir "$dir/l"
                start=$(now)
                tar --no-same-owner --no-same-permissions -m -b 2048 -xf "$dir/files.tar" -C "$dir/l"
                leanTimes+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')") ;;
            esac
        done
    done
    # Same files, same bytes (the pack also holds the manifest bundle every build adds).
    diff -rq -x PublishAssets "$dir/t" "$dir/o" > /dev/null || { echo "$name: extracted trees differ" >&2; exit 1; }
    diff -rq -x PublishAssets "$dir/t" "$dir/r" > /dev/null || { echo "$name: extracted trees differ" >&2; exit 1; }
    diff -rq "$dir/t" "$dir/l" > /dev/null || { echo "$name: extracted trees differ" >&2; exit 1; }
    rm -rf "$dir/w"; mkdir "$dir/w"
    local wholePeak
    wholePeak=$("$BENCH" extract --pack "$dir/pack/data.tavrekosh" --target "$dir/w/" --load map)
    wholePeak=${wholePeak#* }
    rm -rf "$dir/w"
    local tarMedian leanMedian mapMedian readMedian peakMedian
    peakMedian=$(printf '%s\n' "${peaks[@]}" | median)
    tarMedian=$(printf '%s\n' "${tarTimes[@]}" | median)
    leanMedian=$(printf '%s\n' "${leanTimes[@]}" | median)
    mapMedian=$(printf '%s\n' "${mapTimes[@]}" | median)
    readMedian=$(printf '%s\n' "${readTimes[@]}" | median)
    awk -v n="$name" -v t="$tarMedian" -v l="$leanMedian" -v m="$mapMedian" -v r="$readMedian" \
        -v p="$peakMedian" -v w="$wholePeak" 'BEGIN {
        printf "%-22s ours (file) %7.4f s | tar -xf %7.4f s  ratio %5.2f | lean tar %7.4f s  ratio %5.2f | ours (pack read) %7.4f s  ratio to lean tar %5.2f\n",
            n, m, t, t / m, l, l / m, r, l / r
        printf "%-22s peak memory: ours (file) %6.1f MB | whole pack mapped %6.1f MB  ratio %5.2f\n",
            "", p / 1048576, w / 1048576, p / w }'
    rm -rf "$dir"
}

echo "extraction into an empty directory, median of $REPEATS runs each"
run_case "2000 files x 100 KB" 2000 100000
run_case "20000 files x 1 KB" 20000 1000
