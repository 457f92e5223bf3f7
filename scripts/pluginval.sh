#!/usr/bin/env bash
# Validates built plug-in bundles with pluginval at strictness 10, as the
# hosted macOS and Windows runners do (.github/workflows/ci.yml).
#
#   scripts/pluginval.sh BUNDLE...
#
# pluginval 1.0.4 is downloaded from its release once per machine and run
# only if its zip has the SHA-256 below (pluginval publishes no checksums:
# these are the hashes of the release's zips as recorded when they were
# first pinned). Any other file under the same address is refused.
set -euo pipefail
cd "$(dirname "$0")/.."

version=1.0.4
case "$(uname -s)" in
    Darwin) zip=pluginval_macOS.zip; sha256=3c4c533bda0c5059eea3ddaea752d757ee2025041f0f47e6bcb0e87f6082b29f
            program=pluginval.app/Contents/MacOS/pluginval ;;
    MINGW* | MSYS* | CYGWIN*) zip=pluginval_Windows.zip; sha256=c08e61ce3b96db41636f8ec7e76f4c7e2c13ebdac7fa1b5a1f52b4f32ec715ab
            program=pluginval.exe ;;
    Linux) zip=pluginval_Linux.zip; sha256=c01c49d8063965c4c2dea8324468336768f5c9139e0b1caebde14c2400b55352
           program=pluginval ;;
    *) echo "no pluginval for $(uname -s)" >&2; exit 2 ;;
esac
[ $# -gt 0 ] || { echo "usage: scripts/pluginval.sh BUNDLE..." >&2; exit 2; }

tools="${VORN_CACHE:-$HOME/.cache/vorn}/pluginval-$version"
scripts/pinned-download.sh "https://github.com/Tracktion/pluginval/releases/download/v$version/$zip" "$sha256" "$tools/$zip"
if [ ! -e "$tools/unpacked/$program" ]; then
    mkdir -p "$tools/unpacked"
    (cd "$tools/unpacked" && unzip -oq "../$zip")
fi

status=0
for bundle in "$@"; do
    echo "== pluginval --strictness-level 10: $bundle"
    log="$tools/$(basename "$bundle").log"
    "$tools/unpacked/$program" --strictness-level 10 --validate-in-process --validate "$bundle" >"$log" 2>&1 || status=1
    tail -n 20 "$log"
    # Its exit status alone can miss a failed test: the log decides too.
    if grep -qE '^!!! Test .* failed|FAILED!!' "$log"; then status=1; fi
done
exit "$status"
