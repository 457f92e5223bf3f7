# Sourced by the scripts that build against upstream releases kept offline:
# finds their archives and unpacks them once, checked, outside the checkout.
#
# The archives are looked for in VORN_DEPS_DIR, then in a shared/deps folder
# beside or above the checkout; they are unpacked into VORN_JUCE_CACHE
# (~/.cache/vorn), so that every clone's builds find them at the same path
# and hit the same compiler cache.

deps_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
juce_cache=${VORN_JUCE_CACHE:-$HOME/.cache/vorn}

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

juce8_tree() { juce_tree 8.0.12 dea08092c76d847be552a50247c99bd2ecffbfe6d84bb234aeb329630d00b2c8 29396c22c93392d6738e021b83196283d6e4d850; }
juce7_tree() { juce_tree 7.0.5 1b8d56b1d9ce690ad4869003f00e7c297a78ed6105826226a6c6578ceb8b825f 69795dc8e589a9eb5df251b6dd994859bf7b3fab; }
