#!/usr/bin/env bash
# Downloads a release file once per machine and keeps it only if it has the
# pinned SHA-256; any other file under the same address is refused.
#
#   scripts/pinned-download.sh URL SHA256 FILE
#
# Exits 0 with FILE in place (downloaded now or before), 1 otherwise.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: scripts/pinned-download.sh URL SHA256 FILE" >&2; exit 2; }
url=$1 sha256=$2 file=$3

sha256_of() {
    if command -v sha256sum >/dev/null 2>&1; then sha256sum "$1" | cut -d' ' -f1; else shasum -a 256 "$1" | cut -d' ' -f1; fi
}

if [ -f "$file" ] && [ "$(sha256_of "$file")" = "$sha256" ]; then
    exit 0
fi
mkdir -p "$(dirname "$file")"
curl -fsSL -o "$file.part" "$url"
got=$(sha256_of "$file.part")
if [ "$got" != "$sha256" ]; then
    echo "$(basename "$url") has the SHA-256 $got, not the pinned $sha256: refused" >&2
    rm -f "$file.part"
    exit 1
fi
mv "$file.part" "$file"
