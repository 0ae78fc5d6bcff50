#!/usr/bin/env bash
# Prints the engine's instructions per stereo sample under callgrind, at 48 and 96 kHz, with steady
# settings and with Slam, Noise and Drive moving in every block of 256 (Slam 60, Noise 50, Drive 12 dB,
# Lo-1). Takes a native release build folder (cmake --preset native-release -B <folder>).
#   bench/callgrind_counts.sh build/native-release [SECONDS]
# PELMOT_EXTRA_MODES="silence denormal" adds runs on silent and on denormal input.
set -euo pipefail
build="${1:?usage: callgrind_counts.sh BUILD_FOLDER [SECONDS]}"
seconds="${2:-2}"
probe="$build/bench/dsp_probe"
[[ -x "$probe" ]] || { echo "no $probe: build the target dsp_probe first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for rate in 48000 96000; do
    for mode in steady moving ${PELMOT_EXTRA_MODES:-}; do
        out="$work/callgrind.$rate.$mode"
        frames="$(valgrind --tool=callgrind --toggle-collect=pelmot_measured_run --callgrind-out-file="$out" \
                      "$probe" "$rate" "$mode" "$seconds" 2>/dev/null | awk '/^frames/ {print $2}')"
        total="$(awk '/^(summary|totals):/ {print $2; exit}' "$out")"
        awk -v r="$rate" -v m="$mode" -v t="$total" -v f="$frames" \
            'BEGIN { printf "%6d Hz %-7s %8.1f instructions per stereo sample\n", r, m, t / f }'
    done
done
