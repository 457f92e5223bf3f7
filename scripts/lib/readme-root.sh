# shellcheck shell=bash
# Sourced by the checks that run the README's two commands on another Debian
# release (scripts/ports/debian13.sh, debian-testing.sh).

# The README's two commands on another Debian release, run as a new user of
# it would: in a root that starts as debootstrap leaves it (the commands
# install what they need), with the checkout's files at the same path inside.
# The root and its build folders are kept between runs, so a second run
# rebuilds only what changed.
readme_root() {
    local suite=$1 folder
    folder=$(scripts/debian-root.sh make "$suite-amd64-readme" "$suite" amd64)
    local copy=$folder$root
    mkdir -p "$copy"
    find "$copy" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf {} +
    git ls-files -z --cached --others --exclude-standard | tar -C "$root" --null -T - -cf - | tar -C "$copy" -xf -
    echo "$folder"
}

# The offline archives are seen inside the root at their own path, as a
# user's machine would have them beside the checkout or in VORN_DEPS_DIR.
# Without them (a hosted runner), the build fetches what it needs by commit.
run_in_readme_root() {
    local folder=$1 archive
    shift
    local deps_options=()
    if archive=$(find_deps_archive "$CLAP_WRAPPER_ARCHIVE" 2>/dev/null); then
        deps_options=(--bind "$(dirname "$archive")" --env "VORN_DEPS_DIR=$(dirname "$archive")")
    fi
    scripts/debian-root.sh run "$folder" "${deps_options[@]}" -- /bin/bash -c "cd '$root' && $*"
}

