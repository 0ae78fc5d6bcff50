# Shared by ./run.sh, ./test.sh and scripts/tidy: step announcements, installing what the build needs,
# our own sources and the steps both scripts begin with. Sourced, not run.

# The Debian 12 packages the build, the tests and the tools around them need.
PELMOT_PACKAGES=(
    clang-19 lld-19 llvm-19 libclang-rt-19-dev g++-mingw-w64-x86-64-posix ninja-build cmake
    nlohmann-json3-dev googletest libbenchmark-dev clang-format clang-tidy-19
    wine wine64 xvfb xauth x11-apps imagemagick xdotool valgrind
    ca-certificates xz-utils git
)

PELMOT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PELMOT_JOBS="${PELMOT_JOBS:-$(nproc)}"
export PELMOT_JOBS

pelmot_step_number=0
# Announces the next step with the time since the start: "==> [2/5] Fetching the library sources (0:04)".
pelmot_step() {
    pelmot_step_number=$((pelmot_step_number + 1))
    printf '\n==> [%d/%d] %s (%d:%02d)\n' "$pelmot_step_number" "$pelmot_step_count" "$*" \
        $((SECONDS / 60)) $((SECONDS % 60))
}

pelmot_fail() {
    echo "error: $*" >&2
    exit 1
}

# Runs the given steps (names of functions) in order, each announced by its function's first line
# `pelmot_step "..."`.
pelmot_run_steps() {
    pelmot_step_count=$#
    local s
    for s in "$@"; do
        "$s"
    done
}

pelmot_as_root() {
    if [[ $EUID -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        pelmot_fail "missing packages must be installed as root: run as root or install sudo"
    fi
}

# Installs the packages that are missing; reads the package lists only when something is missing.
pelmot_install_packages() {
    local missing=() p
    for p in "${PELMOT_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
    done
    if ((${#missing[@]} == 0)); then
        echo "all packages are installed"
        return
    fi
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    pelmot_as_root apt-get update -q
    pelmot_as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The tests of texts that must not follow the process's locale switch to one with a decimal comma, and
# a fresh system has none: makes de_DE.UTF-8, the first the tests look for, when it is missing.
pelmot_install_comma_locale() {
    if locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then
        echo "the de_DE.UTF-8 locale is installed"
        return
    fi
    # localedef is always there; the locale sources come with the locales package.
    if ! dpkg-query -W -f='${Status}\n' locales 2>/dev/null | grep -q '^install ok installed$'; then
        echo "installing: locales"
        export DEBIAN_FRONTEND=noninteractive
        pelmot_as_root apt-get update -q
        pelmot_as_root apt-get install -y -q --no-install-recommends locales
    fi
    echo "making the de_DE.UTF-8 locale"
    pelmot_as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

# Our own C++ sources, as git knows them, from the root (third-party code lives in .deps, never in the tree).
pelmot_own_sources() {
    if [[ -e "$PELMOT_ROOT/.git" ]]; then
        git -C "$PELMOT_ROOT" ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc'
    else
        (cd "$PELMOT_ROOT" && find . -path ./build -prune -o -path ./.deps -prune -o -type f \
            \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print | sed 's|^\./||')
    fi
}

pelmot_step_install() {
    pelmot_step "Installing the packages that are missing"
    pelmot_install_packages
    pelmot_install_comma_locale
}

pelmot_step_fetch() {
    pelmot_step "Fetching the library sources (cached in .deps)"
    "$PELMOT_ROOT/scripts/fetch-deps"
}

# Configures a preset's build folder when it is new or lacks one of the -DNAME=VALUE settings given;
# otherwise the build re-runs CMake by itself when something changed. A folder configured with another
# toolchain file is configured afresh: CMake keeps the flags it first took from the toolchain in its cache.
pelmot_configure() {
    local preset="$1" dir="$PELMOT_ROOT/build/$1" setting needed=0 fresh=() toolchain
    shift
    [[ -f "$dir/build.ninja" && -f "$dir/CMakeCache.txt" ]] || needed=1
    for setting in "$@"; do
        setting="${setting#-D}"
        grep -q "^${setting%%=*}:[A-Z]*=${setting#*=}\$" "$dir/CMakeCache.txt" 2>/dev/null || needed=1
    done
    toolchain="$(pelmot_toolchain_sum "$preset")"
    if [[ -f "$dir/CMakeCache.txt" && "$(cat "$dir/.pelmot-toolchain" 2>/dev/null)" != "$toolchain" ]]; then
        needed=1
        fresh=(--fresh)
    fi
    if ((needed)); then
        cmake --preset "$preset" "${fresh[@]}" "$@"
        echo "$toolchain" >"$dir/.pelmot-toolchain"
    else
        echo "build/$preset is configured"
    fi
}

# The SHA-256 of the toolchain file a preset builds with and of the C++ runtime it chooses; empty for the
# native presets, which have none.
pelmot_toolchain_sum() {
    if [[ "$1" == win ]]; then
        cat "$PELMOT_ROOT/cmake/windows-toolchain.cmake" "$PELMOT_ROOT/cmake/libcxx.cmake" \
            "$PELMOT_ROOT/cmake/build_paths.cmake" | sha256sum | cut -d' ' -f1
    fi
}

pelmot_build() {
    cmake --build "$PELMOT_ROOT/build/$1" --parallel "$PELMOT_JOBS"
}
