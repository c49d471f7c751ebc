#!/usr/bin/env bash
# Runs the README's console examples and the man page's, exactly as written, and compares what
# they print and their exit status with what the text says.
#   run_examples.sh SOURCE_DIR EDITOR ZARN_UNIT TABLE
# README: every ```console block. A line "$ COMMAND" is run with bash from the top of a scratch
# copy of the project folder, where the built programs stand as the README names them
# (build/app/ZarnUnitEditor, build/cli/zarn-unit, build/table/ZarnUnitTable); the lines after
# it, up to the next command, are what it prints (standard output and error together);
# "(exit status N)" among them is its status, 0 when none is given. Commands of one block share
# the folder, in order; the whole block runs twice, and must print the same both times and leave
# the copy of the project exactly as it was.
# Man page: each line of the EXAMPLES section's displays is run with zarn-unit on the PATH, in
# a folder holding units/ with two copies of the sample and original/ with a third, and must
# exit 0; a diff, which says "different" with 1, must exit 0 or 1 and print what differs.
set -u
source_dir=$(realpath "$1") editor=$(realpath "$2") zarn_unit=$(realpath "$3") table=$(realpath "$4")
failures=0 checked=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

copy_project() {
    local to=$1
    mkdir -p "$to"
    tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$to" -xf -
    mkdir -p "$to/build/app" "$to/build/cli" "$to/build/table"
    ln -s "$editor" "$to/build/app/ZarnUnitEditor"
    ln -s "$table" "$to/build/table/ZarnUnitTable"
    ln -s "$zarn_unit" "$to/build/cli/zarn-unit"
}

# contents DIR: every file and folder under DIR, with each file's checksum.
contents() {
    (cd "$1" && find . -printf '%y %p\n' | LC_ALL=C sort && find . -type f -print0 |
        LC_ALL=C sort -z | xargs -0 -r md5sum)
}

# check WHERE DIR COMMAND EXPECTED STATUS: runs COMMAND in DIR and compares.
check() {
    local where=$1 dir=$2 command=$3 expected=$4 status=$5 actual code
    actual=$(cd "$dir" && bash -c "$command" 2>&1)
    code=$?
    checked=$((checked + 1))
    if [ "$actual" != "$expected" ] || [ "$code" != "$status" ]; then
        failures=$((failures + 1))
        printf 'FAIL: %s: %s\n  expected (exit status %s):\n%s\n  got (exit status %s):\n%s\n' \
            "$where" "$command" "$status" "$expected" "$code" "$actual"
    else
        printf 'ok: %s: %s\n' "$where" "$command"
    fi
}

# run_block FIRST_LINE: runs the commands gathered from one block in a fresh copy of the project,
# twice over: an example gives the same output each time, and leaves the project as it found it.
run_block() {
    local first=$1 dir="$scratch/readme-$1" before after round i
    copy_project "$dir"
    before=$(contents "$dir")
    for round in "first run" "second run"; do
        for i in "${!block_commands[@]}"; do
            check "README.md line ${block_lines[i]}, $round" "$dir" "${block_commands[i]}" \
                "${block_expected[i]}" "${block_status[i]}"
        done
    done
    after=$(contents "$dir")
    checked=$((checked + 1))
    if [ "$before" != "$after" ]; then
        failures=$((failures + 1))
        printf 'FAIL: README.md line %s: the example leaves the project changed:\n%s\n' "$first" \
            "$(diff <(echo "$before") <(echo "$after"))"
    else
        printf 'ok: README.md line %s: the example leaves the project as it was\n' "$first"
    fi
}

run_readme() {
    local block=0 in_block=false number=0 line at=0 first=0
    block_commands=() block_expected=() block_status=() block_lines=()
    # Ends the command being read, if any: its text, what it prints and its status.
    flush() {
        [ ${#block_commands[@]} -gt ${#block_expected[@]} ] || return 0
        block_expected+=("$expected")
        block_status+=("$status")
        expected= status=0
    }
    local indent= expected= status=0
    while IFS= read -r line || [ -n "$line" ]; do
        ((++number))
        if ! $in_block; then
            # A block may stand indented in a list item; its lines lose that indent.
            if [[ $line =~ ^(\ *)\`\`\`console$ ]]; then
                indent=${BASH_REMATCH[1]}
                in_block=true
                block=$((block + 1))
                first=$number
                block_commands=() block_expected=() block_status=() block_lines=()
            fi
            continue
        fi
        line=${line#"$indent"}
        if [ "$line" = '```' ]; then
            flush
            run_block "$first"
            in_block=false
        elif [[ $line == '$ '* ]]; then
            flush
            block_commands+=("${line#'$ '}")
            block_lines+=("$number")
        elif [[ $line =~ ^\(exit\ status\ ([0-9]+)\)$ ]]; then
            status=${BASH_REMATCH[1]}
        else
            expected+=${expected:+$'\n'}$line
        fi
    done < "$source_dir/README.md"
    [ "$block" -gt 0 ] || { echo "FAIL: README.md has no console example"; failures=$((failures + 1)); }
}

run_man_page() {
    local dir="$scratch/man" line in_display=false in_examples=false
    mkdir -p "$dir/units" "$dir/original" "$dir/bin"
    cp "$source_dir/examples/sample.wsa" "$dir/units/trike.wsa"
    cp "$source_dir/examples/sample.wsa" "$dir/units/quad.wsa"
    cp "$source_dir/examples/sample.wsa" "$dir/original/trike.wsa"
    ln -s "$zarn_unit" "$dir/bin/zarn-unit"
    while IFS= read -r line; do
        case $line in
        .SH\ EXAMPLES*) in_examples=true; continue ;;
        .SH*) in_examples=false ;;
        esac
        $in_examples || continue
        case $line in
        .nf) in_display=true; continue ;;
        .fi) in_display=false; continue ;;
        .*|'#'*|'') continue ;;
        esac
        $in_display || continue
        line=${line//\\-/-}
        local output code
        output=$(cd "$dir" && PATH="$dir/bin:$PATH" bash -c "$line" 2>&1)
        code=$?
        checked=$((checked + 1))
        case $line in
        'zarn-unit diff '*) [ "$code" -eq 1 ] && [ -n "$output" ] && code=0 ;;
        esac
        if [ "$code" -ne 0 ]; then
            failures=$((failures + 1))
            printf 'FAIL: zarn-unit.1 EXAMPLES: %s: exit status %s\n%s\n' "$line" "$code" "$output"
        else
            printf 'ok: zarn-unit.1 EXAMPLES: %s\n' "$line"
        fi
    done < "$source_dir/cli/zarn-unit.1"
}

run_readme
run_man_page
echo "$((checked - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
