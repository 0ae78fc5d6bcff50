#!/usr/bin/env bash
# Fails, naming file and line, when an include of ours points up or sideways in the layers, is not
# written from the repository root, or brings in Windows outside the platform layer; and, naming the
# targets, when a target links one that does not lie below it.
#
# Usage: check_layers.sh <repository root> [<link graph>]
# The link graph (written by CMake at configure time) has one line per link: target, its folder, the
# linked target and that target's folder; a test's folder stands for the layer it mirrors.
set -uo pipefail
root="$1"
graph="${2:-}"
cd "$root" || exit 2

# Each layer and the layers it may use: everything that lies below it.
declare -A below=(
    [core]=""
    [dsp]="core"
    [platform/win]="core"
    [ui/zui]="platform/win core"
    [ui/editor]="ui/zui platform/win core"
    [formats/common]="ui/editor ui/zui platform/win dsp core"
    [formats/vst3]="formats/common ui/editor ui/zui platform/win dsp core"
    [formats/aax/kit]="core"
    [formats/aax/source]="formats/aax/kit formats/common ui/editor ui/zui platform/win dsp core"
)

# The layer a path lies in, or nothing. The longest folder wins (formats/aax/kit before formats/aax).
layer_of() {
    local path="$1" layer best=""
    for layer in "${!below[@]}"; do
        if [[ "$path" == "$layer"/* && ${#layer} -gt ${#best} ]]; then best="$layer"; fi
    done
    printf '%s' "$best"
}

may_use() { # layer used-layer
    [[ "$1" == "$2" || " ${below[$1]} " == *" $2 "* ]]
}

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

# Our sources: the layers and the tests that mirror them. Test hosts, the hostile host and the
# toolchain tests drive whole modules and may include any layer.
list_sources() {
    if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git ls-files -- core dsp platform ui formats tests
    else
        find core dsp platform ui formats tests -type f 2> /dev/null
    fi
}
mapfile -t files < <(list_sources | grep -E '\.(h|hpp|cpp|cc)$' | grep -Ev '^tests/(hosts|hostile|toolchain|support)/')

# The platform headers that bring in Windows, directly or through one another: only the platform layer
# may include them, since the headers it offers the layers above hide Win32 types.
declare -A windows_headers=()
windows_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*<([Ww]indows|[Ww]in[a-z0-9]*)\.h>'
mapfile -t platform_headers < <(printf '%s\n' "${files[@]}" | grep -E '^platform/win/.*\.h$')
for header in "${platform_headers[@]}"; do
    if grep -qE "$windows_include" "$header"; then windows_headers[$header]=1; fi
done
grown=true
while $grown; do
    grown=false
    for header in "${platform_headers[@]}"; do
        [[ -z "${windows_headers[$header]:-}" ]] || continue
        for known in "${!windows_headers[@]}"; do
            if grep -qF "#include \"$known\"" "$header"; then
                windows_headers[$header]=1
                grown=true
                break
            fi
        done
    done
done

for file in "${files[@]}"; do
    source_path="${file#tests/}"
    layer="$(layer_of "$source_path")"
    [[ -n "$layer" ]] || continue
    in_tests=false
    [[ "$file" == tests/* ]] && in_tests=true
    while IFS=: read -r line text; do
        if [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            target="${BASH_REMATCH[1]}"
            used="$(layer_of "$target")"
            if [[ -n "$used" ]]; then
                may_use "$layer" "$used" || fail "$file:$line: $layer includes $target, which is not below it"
            elif [[ "$target" == tests/* ]]; then
                $in_tests || fail "$file:$line: product code includes the test file $target"
            elif [[ -e "$(dirname "$file")/$target" ]]; then
                fail "$file:$line: include \"$target\" with its path from the repository root"
            fi
            if [[ -n "${windows_headers[$target]:-}" ]]; then windows=true; else windows=false; fi
            windows_via=" (through $target)"
        elif [[ "$text" =~ $windows_include ]]; then
            windows=true
            windows_via=""
        else
            continue
        fi
        # Windows belongs to the platform layer, and to the modules' own entry code where an SDK needs it.
        if $windows && ! $in_tests && [[ "$layer" != platform/win && "$file" != formats/*_entry.cpp ]]; then
            fail "$file:$line: only platform/win includes Windows headers$windows_via"
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file")
done

if [[ -n "$graph" ]]; then
    while read -r target folder linked linked_folder; do
        layer="$(layer_of "${folder#tests/}/")"
        used="$(layer_of "$linked_folder/")"
        [[ -n "$layer" && -n "$used" ]] || continue
        may_use "$layer" "$used" || fail "$target ($folder) links $linked ($linked_folder), which is not below it"
    done < "$graph"
fi

if ((failures)); then
    echo "$failures layer violations" >&2
    exit 1
fi
echo "includes and links point down the layers"
