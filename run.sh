#!/usr/bin/env bash
# Builds the Pelmot plug-in modules for 64-bit Windows and puts them into dist/.
# On Debian 12, as root or with sudo; installs what is missing. A second run with nothing changed
# takes seconds and needs no network.
#
# Each step is one function below; to add a step, write a function that starts with
# `pelmot_step "What it does"` and add its name to the list in main.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
cd "$PELMOT_ROOT"

usage() {
    echo "usage: ./run.sh [--editor]"
    echo "Builds dist/Pelmot.vst3 and dist/Pelmot.aaxplugin (those that exist yet), then plays a drum loop"
    echo "through dist/Pelmot.vst3 into dist/drum-loop-dry.wav and dist/drum-loop-pelmot.wav, and saves a"
    echo "picture of the live editor as dist/editor.png."
    echo "  --editor   then opens the editor in the test host on your display"
}

step_configure() {
    pelmot_step "Configuring the Windows build in build/win (the first time also builds Skia, expat and the VST3 SDK)"
    pelmot_configure win "-DPELMOT_DIST_DIR=$PELMOT_ROOT/dist"
}

step_build() {
    pelmot_step "Building the Windows modules"
    pelmot_build win
}

# Writes a Windows path for Wine, which sees this machine's root as drive Z:.
wine_path() {
    local path="Z:$1"
    printf '%s' "${path//\//\\}"
}

step_drum_loop() {
    pelmot_step "Playing a generated drum loop through dist/Pelmot.vst3 in the test host"
    local player=build/win/tests/hosts/vst3/vst3_play_drum_loop.exe
    [[ -f "$player" && -d dist/Pelmot.vst3 ]] || pelmot_fail "the module or the test host was not built"
    build/win/wine-run "$player" "$(wine_path "$PELMOT_ROOT/dist/Pelmot.vst3")" \
        "$(wine_path "$PELMOT_ROOT/dist/drum-loop-dry.wav")" "$(wine_path "$PELMOT_ROOT/dist/drum-loop-pelmot.wav")"
}

step_editor_picture() {
    pelmot_step "Taking a picture of the live editor in the test host into dist/editor.png"
    local viewer=build/win/tests/hosts/vst3/vst3_show_editor.exe
    [[ -f "$viewer" && -d dist/Pelmot.vst3 ]] || pelmot_fail "the module or the editor viewer was not built"
    build/win/wine-run "$viewer" --picture "$(wine_path "$PELMOT_ROOT/dist/editor.png")"
    [[ -s dist/editor.png ]] || pelmot_fail "the editor viewer wrote no picture"
    echo "  the picture of the editor is in $PELMOT_ROOT/dist/editor.png"
}

# The editor on the user's own display, in a Wine prefix of its own beside the one the tests use; without
# address randomisation, as scripts/wine-run explains.
show_editor() {
    local wine_bin=wine
    [[ -x /usr/lib/wine/wine64 ]] && wine_bin=/usr/lib/wine/wine64
    echo
    echo "==> Opening the editor in the test host on display ${DISPLAY:?--editor needs a display}; close its window to end"
    WINEPREFIX="$PELMOT_ROOT/build/win/wine-display" WINEARCH=win64 WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
        setarch -R "$wine_bin" build/win/tests/hosts/vst3/vst3_show_editor.exe
}

step_dist() {
    pelmot_step "What is in dist/"
    if [[ -d dist ]] && find dist -type f | grep -q .; then
        find dist -type f | sort | while read -r f; do
            printf '  %s (%s bytes)\n' "$f" "$(stat -c %s "$f")"
        done
    else
        echo "  none yet: no module target exists so far"
    fi
}

# The third-party notices and licence texts travel with the modules.
step_notices() {
    pelmot_step "Third-party notices and licences into dist/"
    local sdk src
    src="$(sed -n 's/^PELMOT_DEPS_DIR:[A-Z]*=//p' build/win/CMakeCache.txt 2>/dev/null)"
    src="${src:-${PELMOT_DEPS_DIR:-.deps}}/src"
    sdk=$(sed -n 's/^VST3_SDK_DIR:[A-Z]*=//p' build/win/CMakeCache.txt 2>/dev/null)
    sdk=${sdk:-$src/vst3sdk}
    mkdir -p dist/licenses
    cp THIRD-PARTY-NOTICES.md dist/
    cp "$src/skia/LICENSE" dist/licenses/skia.txt
    cp "$src/expat/COPYING" dist/licenses/expat.txt
    cp "$src/llvm/libcxx/LICENSE.TXT" dist/licenses/llvm-libcxx.txt
    cp "$sdk/LICENSE.txt" dist/licenses/vst3sdk.txt
    cp /usr/share/doc/nlohmann-json3-dev/copyright dist/licenses/nlohmann-json.txt
    cp resources/fonts/OFL-*.txt dist/licenses/
}

main() {
    local editor=0
    while (($#)); do
        case "$1" in
        --editor)
            editor=1
            ;;
        -h | --help)
            usage
            exit 0
            ;;
        *)
            usage >&2
            exit 2
            ;;
        esac
        shift
    done
    pelmot_run_steps pelmot_step_install pelmot_step_fetch step_configure step_build step_notices step_drum_loop step_editor_picture step_dist
    if ((editor)); then
        show_editor
    fi
}

main "$@"
