#!/usr/bin/env bash
# Runs every test: the formatting of our sources, the portable code natively under ASan+UBSan and
# under TSan, and the Windows build under Wine, all through CTest. Installs and fetches what is
# missing first, as ./run.sh does. Exits non-zero if anything failed; the summary at the end says what.
#
# PELMOT_JOBS sets the parallel build jobs (default: all cores), PELMOT_TEST_JOBS the parallel tests.
# PELMOT_TIDY=0 skips the clang-tidy step (scripts/tidy), which otherwise checks our sources against the
# Windows and the native ASan build.
# Each step is one function below; to add one, write a function that starts with
# `pelmot_step "What it does"` and add its name to the list in main.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
cd "$PELMOT_ROOT"
PELMOT_TEST_JOBS="${PELMOT_TEST_JOBS:-$PELMOT_JOBS}"
PELMOT_TIDY="${PELMOT_TIDY:-1}"

failures=()

# Runs a command; a failure is recorded under the given name and the run goes on.
record() {
    local name="$1"
    shift
    if ! "$@"; then
        echo "FAILED: $name" >&2
        failures+=("$name")
        return 1
    fi
}

check_format() {
    local files
    mapfile -t files < <(pelmot_own_sources)
    ((${#files[@]})) || return 0
    clang-format --dry-run -Werror "${files[@]}"
}

step_format() {
    pelmot_step "Checking the formatting of our sources (clang-format)"
    if record format check_format; then echo "formatting is clean"; fi
}

# Configures (with the settings given), builds and tests one preset.
suite() {
    local preset="$1"
    shift
    record "$preset: configure" pelmot_configure "$preset" "$@" || return 0
    # A target that does not build is a failure, but the tests of everything else still run.
    record "$preset: build" cmake --build "build/$preset" --parallel "$PELMOT_JOBS" -- -k 0 || true
    # A test that hangs fails after five minutes instead of holding up the run.
    record "$preset: tests" ctest --test-dir "build/$preset" --output-on-failure --no-tests=error \
        --timeout 300 -j "$PELMOT_TEST_JOBS" || true
}

step_asan() {
    pelmot_step "Portable code natively under AddressSanitizer and UndefinedBehaviorSanitizer"
    suite native-asan
}

step_tsan() {
    pelmot_step "Portable code natively under ThreadSanitizer"
    suite native-tsan
}

step_win() {
    pelmot_step "Windows build under Wine"
    suite win "-DPELMOT_DIST_DIR=$PELMOT_ROOT/dist"
    # The tests' own fixture ends Xvfb and the wineserver; this covers a run that stopped early.
    [[ ! -x build/win/wine-run ]] || build/win/wine-run --stop || true
}

# After the builds, whose compile databases and generated headers it reads.
step_tidy() {
    pelmot_step "Checking our sources with clang-tidy against build/win and build/native-asan"
    if [[ "$PELMOT_TIDY" == 0 ]]; then
        echo "skipped (PELMOT_TIDY=0)"
        return 0
    fi
    record tidy scripts/tidy build/win build/native-asan || true
}

step_summary() {
    pelmot_step "Summary"
    if ((${#failures[@]})); then
        printf '  failed: %s\n' "${failures[@]}"
        exit 1
    fi
    echo "  everything passed"
}

main() {
    pelmot_run_steps pelmot_step_install pelmot_step_fetch step_format step_asan step_tsan step_win step_tidy step_summary
}

main "$@"
