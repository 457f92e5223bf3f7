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
# first time (checked against its SHA-256).
juce_tree() {
    local version=$1 sha256=$2
    local tree="$juce_cache/JUCE-$version" stamp="$juce_cache/JUCE-$version.sha256"
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$sha256" ] || [ ! -d "$tree" ]; then
        local archive
        archive=$(find_deps_archive "juce-$version.tar.xz")
        echo "$sha256  $archive" | sha256sum --check --quiet >&2
        rm -rf "$tree" "$stamp"
        mkdir -p "$juce_cache"
        tar -xf "$archive" -C "$juce_cache"
        echo "$sha256" >"$stamp"
    fi
    echo "$tree"
}

juce8_tree() { juce_tree 8.0.12 dea08092c76d847be552a50247c99bd2ecffbfe6d84bb234aeb329630d00b2c8; }
juce7_tree() { juce_tree 7.0.5 1b8d56b1d9ce690ad4869003f00e7c297a78ed6105826226a6c6578ceb8b825f; }
