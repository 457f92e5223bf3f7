#!/bin/sh
# Installs Vorn from this folder for the current user (~/.vst3, ~/.lv2,
# ~/.clap, ~/.local), or with --system for every user (/usr/local, as root);
# --uninstall removes what it installs. PREFIX overrides /usr/local.
set -eu

usage() {
    echo "usage: $0 [--system] [--uninstall]" >&2
    exit 2
}

system=0
uninstall=0
for argument in "$@"; do
    case "$argument" in
        --system) system=1 ;;
        --uninstall) uninstall=1 ;;
        -h | --help) usage ;;
        *) echo "$0: unknown option '$argument'" >&2; usage ;;
    esac
done

here=$(cd "$(dirname "$0")" && pwd)

if [ "$system" -eq 1 ]; then
    prefix=${PREFIX:-/usr/local}
    vst3_dir=$prefix/lib/vst3
    lv2_dir=$prefix/lib/lv2
    clap_dir=$prefix/lib/clap
    base=$prefix
    share=$prefix/share
else
    : "${HOME:?HOME is not set}"
    vst3_dir=$HOME/.vst3
    lv2_dir=$HOME/.lv2
    clap_dir=$HOME/.clap
    base=$HOME/.local
    share=$base/share
fi
bin_dir=$base/bin
applications_dir=$share/applications
icon_dir=$share/icons/hicolor/256x256/apps
man_dir=$share/man/man1

# The lists below hold one path per line, and paths may contain spaces.
IFS='
'

# Everything this script puts in place, as target paths.
installed="$vst3_dir/Vorn.vst3
$lv2_dir/Vorn.lv2
$clap_dir/Vorn.clap
$bin_dir/vorn
$bin_dir/vorn-render
$applications_dir/vorn.desktop
$icon_dir/vorn.png
$man_dir/vorn.1
$man_dir/vorn-render.1"

# The folders it may have made, deepest first: each goes only when empty.
folders="$vst3_dir
$lv2_dir
$clap_dir
$bin_dir
$applications_dir
$icon_dir
$share/icons/hicolor/256x256
$share/icons/hicolor
$share/icons
$man_dir
$share/man
$share
$base"

check_writable() {
    target=$1
    while [ ! -e "$target" ]; do target=$(dirname "$target"); done
    if [ ! -w "$target" ]; then
        echo "$0: cannot write to $target; for --system, run as root (sudo $0 --system)" >&2
        exit 1
    fi
}

if [ "$uninstall" -eq 1 ]; then
    for path in $installed; do
        if [ -e "$path" ] || [ -L "$path" ]; then
            check_writable "$(dirname "$path")"
            rm -rf "$path"
            echo "removed $path"
        fi
    done
    for folder in $folders; do
        if [ "$system" -eq 0 ] || [ "$folder" = "$vst3_dir" ] || [ "$folder" = "$lv2_dir" ] || [ "$folder" = "$clap_dir" ]; then
            rmdir "$folder" 2>/dev/null || true
        fi
    done
    exit 0
fi

for path in "$vst3_dir" "$lv2_dir" "$clap_dir" "$bin_dir" "$applications_dir" "$icon_dir" "$man_dir"; do
    check_writable "$path"
done

install_bundle() {
    mkdir -p "$2"
    rm -rf "$2/$1.tmp" "$2/$1"
    cp -R "$here/$1" "$2/$1.tmp"
    mv "$2/$1.tmp" "$2/$1"
    echo "installed $2/$1"
}

install_file() {
    mkdir -p "$(dirname "$3")"
    cp "$here/$1" "$3.tmp"
    chmod "$2" "$3.tmp"
    mv -f "$3.tmp" "$3"
    echo "installed $3"
}

install_bundle Vorn.vst3 "$vst3_dir"
install_bundle Vorn.lv2 "$lv2_dir"
install_file Vorn.clap 644 "$clap_dir/Vorn.clap"
install_file vorn 755 "$bin_dir/vorn"
install_file vorn-render 755 "$bin_dir/vorn-render"
install_file vorn.png 644 "$icon_dir/vorn.png"
install_file man/vorn.1 644 "$man_dir/vorn.1"
install_file man/vorn-render.1 644 "$man_dir/vorn-render.1"

# The menu entry starts the program where it was put, whether or not that
# folder is on the PATH.
mkdir -p "$applications_dir"
sed "s|^Exec=vorn\$|Exec=$bin_dir/vorn|" "$here/vorn.desktop" > "$applications_dir/vorn.desktop.tmp"
chmod 644 "$applications_dir/vorn.desktop.tmp"
mv -f "$applications_dir/vorn.desktop.tmp" "$applications_dir/vorn.desktop"
echo "installed $applications_dir/vorn.desktop"

case ":${PATH:-}:" in
    *":$bin_dir:"*) ;;
    *) echo "note: $bin_dir is not on your PATH; start Vorn from the menu or as $bin_dir/vorn" ;;
esac
