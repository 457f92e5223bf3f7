# shellcheck shell=bash
# Sourced by the scripts that build against upstream releases kept offline:
# finds their archives and unpacks them once, checked, outside the checkout.
#
# The archives are looked for in VORN_DEPS_DIR, then in a shared/deps folder
# beside or above the checkout; they are unpacked into VORN_CACHE
# (~/.cache/vorn), so that every clone's builds find them at the same path
# and hit the same compiler cache. The versions and checksums are pins.env's.

deps_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
juce_cache=${VORN_CACHE:-$HOME/.cache/vorn}
# shellcheck source=scripts/lib/pins.sh
. "$deps_checkout/scripts/lib/pins.sh"

find_deps_archive() {
    local name=$1 dir
    for dir in ${VORN_DEPS_DIR:+"$VORN_DEPS_DIR"} "$deps_checkout/../shared/deps" "$deps_checkout/../../shared/deps"; do
        if [ -f "$dir/$name" ]; then
            echo "$(cd "$dir" && pwd)/$name"
            return
        fi
    done
    echo "$name not found: set VORN_DEPS_DIR to the folder that holds it." >&2
    return 1
}

# Prints the path of an unpacked JUCE release, unpacking its archive the
# first time (checked against its SHA-256). Where no archive is kept (a
# hosted runner, say), the release is fetched from JUCE's repository by its
# commit, which names its content as surely as the archive's checksum.
juce_tree() {
    local version=$1 sha256=$2 commit=$3
    local tree="$juce_cache/JUCE-$version" stamp="$juce_cache/JUCE-$version.sha256"
    if [ ! -f "$stamp" ] || { [ "$(cat "$stamp")" != "$sha256" ] && [ "$(cat "$stamp")" != "$commit" ]; } || [ ! -d "$tree" ]; then
        local archive
        rm -rf "$tree" "$stamp"
        mkdir -p "$juce_cache"
        if archive=$(find_deps_archive "juce-$version.tar.xz" 2>/dev/null); then
            echo "$sha256  $archive" | sha256sum --check --quiet >&2
            tar -xf "$archive" -C "$juce_cache"
            echo "$sha256" >"$stamp"
        else
            echo "No archive of JUCE $version here: fetching its commit $commit" >&2
            git init -q "$tree"
            git -C "$tree" fetch -q --depth 1 https://github.com/juce-framework/JUCE.git "$commit"
            git -C "$tree" checkout -q FETCH_HEAD
            [ "$(git -C "$tree" rev-parse HEAD)" = "$commit" ]
            echo "$commit" >"$stamp"
        fi
    fi
    echo "$tree"
}

juce8_tree() { juce_tree "$JUCE8_VERSION" "$JUCE8_ARCHIVE_SHA256" "$JUCE8_COMMIT"; }
juce7_tree() { juce_tree "$JUCE7_VERSION" "$JUCE7_ARCHIVE_SHA256" "$JUCE7_COMMIT"; }
