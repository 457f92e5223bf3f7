#!/usr/bin/env bash
# Fresh Debian systems in folders, made with debootstrap and cached outside
# the checkout, for building against an older release and for trying the
# downloads as a user of each release would.
#
#   scripts/debian-root.sh make NAME SUITE ARCH [--foreign] [--add-architecture ARCH] [PACKAGE...]
#       Makes the root NAME (a minimal Debian SUITE for ARCH with PACKAGE...
#       installed through apt) unless it is already cached as asked, and
#       prints its folder. --foreign unpacks only (debootstrap's first stage,
#       then every package it fetched, PACKAGE... and their dependencies
#       included): for another processor's libraries, used as a library
#       prefix rather than entered. --add-architecture also fetches
#       that architecture's package lists, so that apt can resolve its
#       packages inside the root.
#
#   scripts/debian-root.sh run FOLDER [--bind PATH]... [--self] [--scratch]
#                                    [--env NAME=VALUE]... [--host] -- COMMAND...
#       Runs COMMAND in the root FOLDER (chroot), in a mount namespace of its
#       own: /proc, /dev and a fresh /tmp are mounted inside, each --bind PATH
#       appears at the same path inside as outside, --self makes the root's
#       own folder path lead to the root inside it too (so that paths CMake
#       finds under the root from outside also hold inside), and --scratch
#       lays a throwaway layer over the root, so that nothing COMMAND changes
#       outlives it. --host runs COMMAND outside the root but inside that
#       namespace, for programs that enter the root themselves. COMMAND starts
#       in the current folder where that exists inside, else in /.
#
# The roots live in ${VORN_CACHE:-~/.cache/vorn}/roots; a stamp beside each
# says what it was made with, and a root made with other settings is made
# again. VORN_DEBIAN_MIRROR names another Debian mirror.
set -euo pipefail

this_script=$(realpath "$0")
cache=${VORN_CACHE:-$HOME/.cache/vorn}
roots=$cache/roots
mirror=${VORN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# Part of every stamp: raise it when the way roots are made changes.
layout=1

log() { echo "debian-root: $*" >&2; }

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

require_root_user() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "debian-root: making and entering roots needs root rights (debootstrap, chroot, mounts)." >&2
        exit 1
    fi
}

# Runs inside the namespace of `run`: mounts, then enters the root.
inside() {
    local folder=$1
    shift
    local binds=() envs=() self=0 scratch=0 host=0
    while [ $# -gt 0 ]; do
        case "$1" in
            --bind) binds+=("$2"); shift 2 ;;
            --env) envs+=("$2"); shift 2 ;;
            --self) self=1; shift ;;
            --scratch) scratch=1; shift ;;
            --host) host=1; shift ;;
            --) shift; break ;;
            *) echo "debian-root: unknown option '$1'" >&2; exit 2 ;;
        esac
    done

    local target=$folder
    if [ "$scratch" -eq 1 ]; then
        local layer
        layer=$(mktemp -d /tmp/vorn-root-layer.XXXXXX)
        mount -t tmpfs tmpfs "$layer"
        mkdir -p "$layer/upper" "$layer/work" "$layer/merged"
        mount -t overlay overlay -o "lowerdir=$folder,upperdir=$layer/upper,workdir=$layer/work" "$layer/merged"
        target=$layer/merged
    fi

    mount -t proc proc "$target/proc"
    mount --rbind /dev "$target/dev"
    mount --make-rslave "$target/dev"
    mount -t tmpfs tmpfs "$target/tmp"
    chmod 1777 "$target/tmp"
    if [ -f /etc/resolv.conf ]; then
        [ -e "$target/etc/resolv.conf" ] || touch "$target/etc/resolv.conf" 2>/dev/null || true
        mount --bind "$(realpath /etc/resolv.conf)" "$target/etc/resolv.conf" 2>/dev/null || true
    fi
    local path
    for path in "${binds[@]}"; do
        mkdir -p "$target$path"
        mount --bind "$path" "$target$path"
    done
    if [ "$self" -eq 1 ]; then
        mkdir -p "$target$folder"
        mount --bind "$target" "$target$folder"
    fi

    if [ "$host" -eq 1 ]; then
        exec "$@"
    fi
    exec chroot "$target" /usr/bin/env -i \
        HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive ${envs[@]+"${envs[@]}"} \
        /bin/sh -c 'cd "$0" 2>/dev/null || cd /; exec "$@"' "$PWD" "$@"
}

run() {
    require_root_user
    [ $# -ge 1 ] || usage
    local folder
    folder=$(realpath "$1")
    shift
    [ -d "$folder/proc" ] || { echo "debian-root: $folder is not a root" >&2; exit 1; }
    exec unshare --mount --propagation private -- "$this_script" __inside "$folder" "$@"
}

make_root() {
    require_root_user
    [ $# -ge 3 ] || usage
    local name=$1 suite=$2 arch=$3
    shift 3
    local foreign=0 extra_arch="" packages=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --foreign) foreign=1; shift ;;
            --add-architecture) extra_arch=$2; shift 2 ;;
            *) packages+=("$1"); shift ;;
        esac
    done

    local folder=$roots/$name stamp=$roots/$name.stamp
    local wanted="layout=$layout suite=$suite arch=$arch foreign=$foreign add-architecture=$extra_arch mirror=$mirror packages=${packages[*]}"
    # Foreign roots unpack every package fetched, not only debootstrap's own.
    [ "$foreign" -eq 0 ] || wanted="$wanted unpacked=all"
    if [ -d "$folder" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
        echo "$folder"
        return
    fi

    command -v debootstrap >/dev/null || "$(dirname "$0")/install-deps.sh" debootstrap >&2
    log "making $name: Debian $suite for $arch${packages[*]:+ with ${packages[*]}}"
    local started=$SECONDS
    mkdir -p "$roots"
    rm -rf "$folder" "$folder.new" "$stamp"

    if [ "$foreign" -eq 1 ]; then
        local include=()
        [ ${#packages[@]} -eq 0 ] || include=("--include=$(IFS=,; echo "${packages[*]}")")
        debootstrap --foreign --arch="$arch" --variant=minbase "${include[@]}" "$suite" "$folder.new" "$mirror" >&2
        # The first stage unpacks only the essential packages; the rest wait
        # for a second stage run on the root's own processor.
        local deb
        for deb in "$folder.new"/var/cache/apt/archives/*.deb; do
            dpkg-deb -x "$deb" "$folder.new"
        done
    else
        debootstrap --arch="$arch" --variant=minbase "$suite" "$folder.new" "$mirror" >&2
        # Nothing beyond what is asked for. The archive's Release file for
        # testing can be past its validity date on a mirror that lags.
        cat >"$folder.new/etc/apt/apt.conf.d/90vorn" <<'EOF'
APT::Install-Recommends "false";
APT::Install-Suggests "false";
Acquire::Check-Valid-Until "false";
Acquire::Retries "3";
EOF
        local setup="set -e
            ${extra_arch:+dpkg --add-architecture $extra_arch}
            apt-get update -q
            ${packages[*]:+apt-get install -y -q ${packages[*]}}
            apt-get clean"
        "$this_script" run "$folder.new" -- /bin/sh -c "$setup" >&2
    fi

    mv "$folder.new" "$folder"
    echo "$wanted" >"$stamp"
    log "$name made in $((SECONDS - started)) s"
    echo "$folder"
}

# Roots are made and entered as root: through sudo (without a password
# prompt) where this runs as another user, with the same cache.
if [ "$(id -u)" -ne 0 ] && [ "${1:-}" != "__inside" ] && command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    exec sudo -n --preserve-env=HOME,VORN_CACHE,VORN_DEBIAN_MIRROR,PATH "$this_script" "$@"
fi

case "${1:-}" in
    make) shift; make_root "$@" ;;
    run) shift; run "$@" ;;
    __inside) shift; inside "$@" ;;
    *) usage ;;
esac
