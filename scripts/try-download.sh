#!/bin/bash
# Tries Vorn's x86-64 Linux downloads as a user of this system would: run
# inside a fresh Debian root by scripts/test-ports.sh linux-release, with the
# checkout mounted at its own path.
#
#   try-download.sh DIST-FOLDER VERSION LOAD-CHECK LV2-URI RENDERS-FOLDER BINARIES-FILE
#
# BINARIES-FILE is the release build's plugin-binaries.env: where each
# plug-in's binary sits inside its bundle.
# RENDERS-FOLDER holds, for each case NAME, NAME.in.wav, NAME.options (the
# vorn-render options, one line) and NAME.ref.wav, the reference build's render.
# The Debian package is installed with apt, its vorn-render must render each
# case exactly as the reference build did, its VST3 and LV2 binaries
# must load as a host loads them (LOAD-CHECK), its Standalone must open its
# window under Xvfb, and it must remove cleanly. The tarball's vorn-render
# and bundles must do the same, and its install.sh must install into a
# scratch home and uninstall again without a trace.
set -euo pipefail

dist=$1 version=$2 load_check=$3 lv2_uri=$4 renders=$5
# shellcheck source=/dev/null
. "$6"

deb=$dist/vorn_${version}_amd64.deb
tarball=$dist/Vorn-$version-linux-x86_64.tar.gz
work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME"

say() { printf '  %s\n' "$*"; }
fail() { echo "FAILED on $(. /etc/os-release && echo "$PRETTY_NAME"): $*" >&2; exit 1; }

renders_like_reference() {
    local render=$1 case options
    for case in "$renders"/*.in.wav; do
        case=${case%.in.wav}
        read -r -a options <"$case.options"
        timeout 120 "$render" "$case.in.wav" "$work/out.wav" "${options[@]}" >/dev/null || fail "$render did not render $case.in.wav"
        cmp -s "$work/out.wav" "$case.ref.wav" || fail "$render renders $case.in.wav to other bits than the reference build"
    done
}

plugins_load() {
    local vst3=$1 lv2=$2 clap=$3
    timeout 60 "$load_check" vst3 "$vst3" | sed 's/^/  /' || fail "the VST3 does not load: $vst3"
    timeout 60 "$load_check" lv2 "$lv2" "$lv2_uri" | sed 's/^/  /' || fail "the LV2 plug-in does not load: $lv2"
    timeout 60 "$load_check" clap "$clap" | sed 's/^/  /' || fail "the CLAP does not load: $clap"
}

# The Standalone started on a virtual display: its window must show.
standalone_opens_window() {
    local app=$1
    xvfb-run -a -s '-screen 0 1280x1024x24' /bin/bash -c '
        "$1" >/dev/null 2>&1 &
        app=$!
        for i in $(seq 200); do
            if xdotool search --onlyvisible --pid "$app" --name "^Vorn\$" 2>/dev/null | grep -q .; then
                kill "$app"
                wait "$app" 2>/dev/null
                exit 0
            fi
            kill -0 "$app" 2>/dev/null || exit 1
            sleep 0.1
        done
        kill "$app"
        exit 1' _ "$app" || fail "the Standalone $app opened no window"
}

echo "$(. /etc/os-release && echo "$PRETTY_NAME"), glibc $(ldd --version | head -n 1 | awk '{ print $NF }'):"

# The Debian package, through apt.
apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot install $deb"; }
say "apt installed $(basename "$deb"): $(dpkg-query -W -f='${Package} ${Version}, depends on ${Depends}' vorn)"
renders_like_reference /usr/bin/vorn-render
say "its vorn-render: the same bits as the reference build's"
plugins_load "/usr/lib/vst3/Vorn.vst3/$VORN_VST3_IN_BUNDLE" "/usr/lib/lv2/Vorn.lv2/$VORN_LV2_IN_BUNDLE" /usr/lib/clap/Vorn.clap
standalone_opens_window /usr/bin/vorn
say "its Standalone opened its window"
installed_files=$(dpkg -L vorn | grep -c .)
apt-get remove -y -q --purge vorn >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot remove vorn"; }
if dpkg-query -W vorn >/dev/null 2>&1 && [ "$(dpkg-query -W -f='${Status}' vorn)" != "not-installed" ]; then
    fail "vorn is still known to dpkg after its removal"
fi
for path in /usr/lib/vst3/Vorn.vst3 /usr/lib/lv2/Vorn.lv2 /usr/lib/clap/Vorn.clap /usr/bin/vorn /usr/bin/vorn-render /usr/share/doc/vorn; do
    [ ! -e "$path" ] || fail "$path is left after the package's removal"
done
say "apt removed it cleanly ($installed_files paths)"

# The tarball, unpacked and installed for a user.
tar -xzf "$tarball" -C "$work"
unpacked=$work/Vorn-$version-linux-x86_64
for binary in vorn vorn-render "Vorn.vst3/$VORN_VST3_IN_BUNDLE" "Vorn.lv2/$VORN_LV2_IN_BUNDLE" Vorn.clap; do
    if ldd "$unpacked/$binary" | grep -q 'not found'; then
        ldd "$unpacked/$binary" >&2
        fail "the tarball's $binary misses libraries"
    fi
done
say "the tarball's binaries find every library they need (ldd)"
renders_like_reference "$unpacked/vorn-render"
say "its vorn-render: the same bits as the reference build's"
plugins_load "$unpacked/Vorn.vst3/$VORN_VST3_IN_BUNDLE" "$unpacked/Vorn.lv2/$VORN_LV2_IN_BUNDLE" "$unpacked/Vorn.clap"
"$unpacked/install.sh" >/dev/null
for path in .vst3/Vorn.vst3 .lv2/Vorn.lv2 .clap/Vorn.clap .local/bin/vorn .local/bin/vorn-render .local/share/applications/vorn.desktop; do
    [ -e "$HOME/$path" ] || fail "install.sh did not install ~/$path"
done
renders_like_reference "$HOME/.local/bin/vorn-render"
"$unpacked/install.sh" --uninstall >/dev/null
left=$(find "$HOME" -mindepth 1 | head -n 5)
[ -z "$left" ] || fail "install.sh --uninstall left: $left"
say "install.sh installed it into a scratch home, and --uninstall left nothing"
rm -rf "$work"
