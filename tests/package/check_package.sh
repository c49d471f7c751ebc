#!/usr/bin/env bash
# Makes the Debian package with the README's own command and checks it as a user meets it.
#   check_package.sh SOURCE_DIR
# 1. The first line of the README's Installing commands (`bash scripts/package.sh`), run from
#    SOURCE_DIR and from a copy of it in another folder: the package the next line installs, the
#    same bytes both times, every date in it the last commit's.
# 2. The package as it stands: its control fields, exactly the files `cmake --install` installs,
#    Debian's modes and owner, stripped programs, dependencies that cover every library the
#    programs link, the copyright file, the changelog and the licence; then lintian, clean.
# 3. The package installed as apt installs it, into a throwaway root: an overlay over / in a
#    mount namespace of its own, so that dpkg's real maintainer logic and the desktop's triggers
#    run while this machine's own / stays untouched. There the README's `sudo apt install`,
#    `sudo apt remove` and `sudo dpkg --purge` run as written; in between, the programs run (as
#    an ordinary user too), the desktop entries, the AppStream data and the manual pages pass
#    their checks, the MIME database, the menus' cache and the icon cache know the editor, the
#    program that opens folders is the one that did before, and the README's lines that offer
#    the table for folders do so. After the purge, and after an install and `sudo apt purge`
#    alone, no file of ours is left and a `.wsa` file is no longer ours.
# Step 3 needs root (a mount namespace, and dpkg); as another user it is skipped, saying so, and
# the test exits 77.
set -u

if [ "${1:-}" = --in-root ]; then
    in_root_mode=true
    shift
else
    in_root_mode=false
fi
source_dir=$(realpath "$1")
# The values the design gives; a change to any of them is a change to this list.
package=zarn-unit-editor
version=1.0.0-1
arch=$(dpkg --print-architecture)
deb_name=${package}_${version}_${arch}.deb
app_id=net.zarn.uniteditor

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
# expect WHAT ACTUAL EXPECTED
expect() {
    if [ "$2" = "$3" ]; then ok "$1"; else fail "$1: \"$2\", not \"$3\""; return 1; fi
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures checks failed"
        exit 1
    fi
}
as_nobody() { setpriv --reuid 65534 --regid 65534 --clear-groups "$@"; }

# readme_block N: the lines of the Nth ```sh block after "## Installing" in the README.
readme_block() {
    awk -v want="$1" '/^## Installing/ { section = 1 } section && /^```sh$/ { n++; next }
         section && /^```$/ { if (n == want) exit; next } n == want' "$source_dir/README.md"
}

# ---- 3, inside the mount namespace -------------------------------------------------------------
# Run as: check_package.sh --in-root SOURCE_DIR DEB TOP, where TOP is an empty folder to mount
# the root's layers on.
in_root() {
    local deb=$2 top=$3
    local root=$top/root
    if ! { mount -t tmpfs zarn-package-test "$top" && mkdir "$top/upper" "$top/work" "$root" &&
        mount -t overlay overlay -o "lowerdir=/,upperdir=$top/upper,workdir=$top/work" "$root" &&
        mount --rbind /dev "$root/dev" && mount -t proc proc "$root/proc"; }; then
        echo "skipped: this machine refuses the mounts of a throwaway root, so the package is" \
            "not installed"
        exit 77
    fi
    # The README's commands run from a project folder whose build/ holds the package.
    mkdir -p "$root/tmp/zarn/build" "$root/tmp/zarn/home"
    cp "$deb" "$root/tmp/zarn/build/"
    cp "$source_dir/examples/sample.wsa" "$root/tmp/zarn/trike.wsa"
    chmod 0755 "$root/tmp/zarn" && chmod 0644 "$root/tmp/zarn/trike.wsa"

    # run COMMAND: bash -c COMMAND in the root, from the project folder, with a clean environment
    # and no desktop settings of anyone's; yes answers any question apt asks.
    run() {
        yes 2>/dev/null | chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/tmp/zarn/home LANG=C.UTF-8 XDG_CURRENT_DESKTOP=GNOME \
            XDG_DATA_HOME=/tmp/zarn/home/data XDG_CONFIG_HOME=/tmp/zarn/home/config \
            DEBIAN_FRONTEND=noninteractive bash -c "cd /tmp/zarn && $1"
    }
    # The root's top folders, and every file and folder where a package puts its files, but
    # what changes by itself (logs, the package manager's caches, its status and locks). The
    # rest (/tmp, /run, /root, /home, the project's folder) is this machine's, seen live below.
    listing() {
        run 'ls -A /; find /etc /opt /srv /usr /var -xdev \( -path /var/log -o -path /var/cache \
                -o -path /var/tmp -o -path /var/lib/apt -o -path "/var/lib/dpkg/*-old" \
                -o -path /var/lib/dpkg/lock -o -path /var/lib/dpkg/lock-frontend \
                -o -path /var/lib/dpkg/triggers/Lock \) -prune -o -print | LC_ALL=C sort'
    }
    # knows: what the desktop's databases say of us, a line each: a .wsa file's type, the
    # default program for that type, the MIME database's entry, the menus' cache, the icon cache.
    knows() {
        echo "type: $(run 'xdg-mime query filetype /tmp/zarn/trike.wsa')"
        echo "default: $(run 'xdg-mime query default application/x-zarn-unit')"
        echo "mime: $(run 'ls /usr/share/mime/application/x-zarn-unit.xml 2>/dev/null')"
        echo "menus: $(run "grep -o 'application/x-zarn-unit=[^;]*;' \
            /usr/share/applications/mimeinfo.cache")"
        echo "icons: $(run "grep -c -a $app_id /usr/share/icons/hicolor/icon-theme.cache")"
    }
    # run_step COMMAND: runs a README command in the root; a failure ends the test.
    run_step() {
        local out
        if out=$(run "$1" 2>&1); then
            ok "in the root: $1"
        else
            fail "in the root: $1:
$out"
            finish
        fi
    }
    # purged WHAT: the package is gone as if never installed.
    purged() {
        expect "dpkg knows nothing of the package after $1" \
            "$(run "dpkg-query -W -f='\${Status}' $package 2>/dev/null || echo unknown")" unknown
        local left
        left=$(diff <(echo "$before") <(echo "$(listing)") || true)
        expect "$1 leaves the root's files as they were before the install" "$left" ""
        expect "the desktop forgets the editor after $1" "$(knows)" \
            "type: application/octet-stream
default: 
mime: 
menus: 
icons: 0"
    }
    local folders='xdg-mime query default inode/directory'

    local before folders_before
    before=$(listing)
    folders_before=$(run "$folders")
    run_step "$install_command"
    expect "dpkg has the package installed" \
        "$(run "dpkg-query -W -f='\${Status} \${Version}' $package")" \
        "install ok installed $version"
    check_installed
    expect "the desktop knows the editor after the install" "$(knows)" \
        "type: application/x-zarn-unit
default: $app_id.desktop
mime: /usr/share/mime/application/x-zarn-unit.xml
menus: application/x-zarn-unit=$app_id.desktop;
icons: 1"
    expect "the install leaves the program that opens folders as it was" "$(run "$folders")" \
        "$folders_before"
    run_step "$open_with_folders"
    expect "the README's lines offer the table for folders" \
        "$(run 'grep "^inode/directory=" ~/.local/share/applications/mimeinfo.cache')" \
        "inode/directory=net.zarn.unittable.desktop;"
    run 'rm -r ~/.local'
    run_step "$remove_command"
    expect "no program on the PATH after the remove" \
        "$(run 'command -v ZarnUnitEditor zarn-unit ZarnUnitTable || echo none')" none
    run_step "$purge_command"
    purged "$purge_command"
    run_step "$install_command"
    run_step "sudo apt purge $package"
    purged "sudo apt purge $package alone"
    finish
}

# What the installed package does, in the root.
check_installed() {
    expect "the editor runs" "$(run 'ZarnUnitEditor --version')" "ZarnUnitEditor 1.0.0"
    expect "zarn-unit runs" "$(run 'zarn-unit --version')" "zarn-unit 1.0.0"
    expect "the table runs" "$(run 'ZarnUnitTable --version')" "ZarnUnitTable 1.0.0"
    expect "an ordinary user runs all three" \
        "$(run 'setpriv --reuid 65534 --regid 65534 --clear-groups sh -c \
            "ZarnUnitEditor --version && ZarnUnitTable --version && zarn-unit show trike.wsa | head -n 2"')" \
        "ZarnUnitEditor 1.0.0
ZarnUnitTable 1.0.0
trike.wsa
  Cost: 300"
    expect "the programs are where the PATH finds them" \
        "$(run 'command -v ZarnUnitEditor zarn-unit ZarnUnitTable')" "/usr/bin/ZarnUnitEditor
/usr/bin/zarn-unit
/usr/bin/ZarnUnitTable"
    expect "the editor's desktop entry opens one file" \
        "$(run "grep '^Exec=' /usr/share/applications/$app_id.desktop")" "Exec=ZarnUnitEditor %f"
    expect "the table's desktop entry opens folders and files" \
        "$(run "grep '^Exec=' /usr/share/applications/net.zarn.unittable.desktop")" \
        "Exec=ZarnUnitTable %F"
    local out
    for check in "desktop-file-validate /usr/share/applications/$app_id.desktop" \
        "appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml" \
        "desktop-file-validate /usr/share/applications/net.zarn.unittable.desktop" \
        "appstreamcli validate --no-net /usr/share/metainfo/net.zarn.unittable.metainfo.xml"; do
        if out=$(run "$check" 2>&1); then ok "$check"; else fail "$check:
$out"; fi
    done
    for page in ZarnUnitEditor zarn-unit ZarnUnitTable; do
        out=$(run "MANWIDTH=80 man -l /usr/share/man/man1/$page.1.gz 2>&1 | head -n 4")
        expect "man -l renders $page.1.gz" "$(sed -n 4p <<<"$out" | sed 's/ -.*//;s/^ *//')" "$page"
        expect "man finds $page by its name" "$(run "man -w $page")" \
            "/usr/share/man/man1/$page.1.gz"
    done
}

if $in_root_mode; then
    in_root "$@"
    exit 0
fi

# ---- 1. the package, made as the README makes it -----------------------------------------------
mapfile -t commands < <(readme_block 1)
expect "the README's Installing commands" "${#commands[@]}" 4
export package_command=${commands[0]:-} install_command=${commands[1]:-}
export remove_command=${commands[2]:-} purge_command=${commands[3]:-}
expect "the README installs the package that is made" "$install_command" \
    "sudo apt install ./build/$deb_name"
expect "the README removes it" "$remove_command" "sudo apt remove $package"
expect "the README purges it" "$purge_command" "sudo dpkg --purge $package"
open_with_folders=$(readme_block 2)
export open_with_folders
expect "the README's lines offering the table for folders" \
    "$(grep -c '~/.local/share/applications' <<<"$open_with_folders")" 3
finish

deb=$source_dir/build/$deb_name
cd "$source_dir"
rm -f "$deb"
if ! out=$(bash -c "$package_command" 2>&1) || [ ! -f "$deb" ]; then
    fail "$package_command made no build/$deb_name:
$out"
    finish
fi
ok "$package_command makes build/$deb_name"
# The same sources in another folder, with a longer name: nothing of the folder may reach the
# package (build IDs included).
elsewhere=$(mktemp -d)
mkdir "$elsewhere/another-project-folder"
tar -C "$source_dir" --exclude='./build*' -cf - . | tar -C "$elsewhere/another-project-folder" -xf -
echo "The package again, from a copy of the sources in $elsewhere/another-project-folder:"
(cd "$elsewhere/another-project-folder" && bash -c "$package_command") 2>&1 | sed 's/^/  /'
expect "the same sources make the same package in another folder" \
    "$(sha256sum <"$elsewhere/another-project-folder/build/$deb_name" 2>&1)" "$(sha256sum <"$deb")"
rm -rf "$elsewhere"
epoch=$(git -C "$source_dir" log -1 --format=%ct)
dates=$(dpkg-deb --fsys-tarfile "$deb" | tar -tvf - --full-time | awk '{ print $4 " " $5 }' |
    sort -u)
expect "every date in the package is the last commit's" "$dates" \
    "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')"

# ---- 2. the package as it stands ---------------------------------------------------------------
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
field() { dpkg-deb --field "$deb" "$1"; }
expect "Package" "$(field Package)" "$package"
expect "Version" "$(field Version)" "$version"
expect "Architecture" "$(field Architecture)" "$arch"
expect "Section" "$(field Section)" utils
expect "Priority" "$(field Priority)" optional
expect "Maintainer, the project" "$(field Maintainer)" \
    "Zarn Unit Editor project <uniteditor@zarn.net>"
expect "the description's synopsis" "$(field Description | head -n 1)" \
    "editor for the unit files of a strategy game"
long=$(field Description | tail -n +2 | grep -c '^ [^.]')
[ "$long" -ge 8 ] && ok "an extended description of $long lines" ||
    fail "the extended description has $long lines"

dpkg-deb -x "$deb" "$work/package"
DESTDIR="$work/installed" cmake --install "$source_dir/build" --prefix /usr >/dev/null
files() { (cd "$1" && find . -not -type d | LC_ALL=C sort); }
expect "the package holds what cmake --install installs, and nothing else" \
    "$(diff <(files "$work/installed") <(files "$work/package") || true)" ""
modes=$(dpkg-deb --contents "$deb" | awk '
    $2 != "root/root" { print "owner " $2 ": " $6 }
    /^d/ && $1 != "drwxr-xr-x" { print "mode " $1 ": " $6 }
    /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print "mode " $1 ": " $6 }
    /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print "mode " $1 ": " $6 }')
expect "root owns every file, folders and programs 0755, the rest 0644" "$modes" ""

needed=
for program in "$work"/package/usr/bin/*; do
    sections=$(readelf -S --wide "$program" | grep -oE '\.symtab|\.debug_[a-z]+' | sort -u |
        tr '\n' ' ')
    expect "${program##*/} is stripped" "$sections" ""
    needed+=" $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
done
depends=$(field Depends)
# The packages Depends names, one a line, without versions.
depends_names=$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | awk '{ print $1 }')
uncovered=
for soname in $(tr ' ' '\n' <<<"$needed" | sort -u); do
    # The packages of this architecture that ship the library; one of them must be a dependency.
    owners=$(dpkg -S "*/$soname" 2>/dev/null | sed -n "s/^\([^:]*\):$arch: .*/\1/p" | sort -u)
    covered=false
    for owner in $owners; do
        grep -qFx "$owner" <<<"$depends_names" && covered=true
    done
    $covered || uncovered+=" $soname (${owners:-no package})"
done
expect "Depends covers every library the programs link ($depends)" "$uncovered" ""

doc=$work/package/usr/share/doc/$package
expect "the copyright file is machine-readable and names the licence" \
    "$(sed -n 1p "$doc/copyright" 2>/dev/null
       grep -c '^License: GPL-3+$' "$doc/copyright" 2>/dev/null
       grep -o "/usr/share/common-licenses/GPL-3'" "$doc/copyright" 2>/dev/null)" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
2
/usr/share/common-licenses/GPL-3'"
expect "the changelog's newest entry is this version" \
    "$(gzip -dc "$doc/changelog.Debian.gz" 2>/dev/null | head -n 1 | cut -d' ' -f1-2)" \
    "$package ($version)"
# A gzip header's bytes 4 to 7 are its time, zero when none went in.
for gz in "$doc/changelog.Debian.gz" "$work"/package/usr/share/man/man1/*.gz; do
    expect "${gz##*/} is compressed without a time" "$(od -An -tx1 -j4 -N4 "$gz" | tr -d ' ')" \
        00000000
done
expect "the project's licence is the GPL version 3" \
    "$(cmp "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 && echo same)" same
expect "the AppStream data states it" \
    "$(grep -o '<project_license>.*</project_license>' \
        "$work/package/usr/share/metainfo/$app_id.metainfo.xml")" \
    "<project_license>GPL-3.0-or-later</project_license>"

# lintian as an ordinary user would run it (as root it warns that it should not run so), in a
# folder of its own: it leaves scratch files in TMPDIR.
lint_dir=$work/lintian
mkdir "$lint_dir" && cp "$deb" "$lint_dir/"
lint=(env HOME="$lint_dir" TMPDIR="$lint_dir" lintian --display-info --fail-on error,warning
    "$lint_dir/$deb_name")
if [ "$(id -u)" -eq 0 ]; then
    chmod a+x "$work" && chown -R 65534:65534 "$lint_dir"
    lintian_out=$(as_nobody "${lint[@]}" 2>&1)
else
    lintian_out=$("${lint[@]}" 2>&1)
fi
echo "lintian says:"
sed 's/^/  /' <<<"$lintian_out"
expect "lintian finds no error and no warning" \
    "$(grep -E '^[EW]: ' <<<"$lintian_out" || true)" ""
finish

# ---- 3. installed, used and purged in a throwaway root -----------------------------------------
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package into a throwaway root needs root (a mount namespace" \
        "and dpkg)"
    exit 77
fi
top=$(mktemp -d)
unshare --mount --propagation private bash "$0" --in-root "$source_dir" "$deb" "$top"
status=$?
rmdir "$top"
exit $status
