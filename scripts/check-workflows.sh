#!/usr/bin/env bash
# Checks the hosted runners' workflows (.github/workflows/) against the
# workflow schema with action-validator from npm (a pinned version, kept
# outside the checkout), and that every action they use is pinned by commit.
set -euo pipefail
cd "$(dirname "$0")/.."

version=0.6.0
# Debian's Node.js and npm, unless the machine has an npm already.
command -v npm >/dev/null 2>&1 || scripts/install-deps.sh nodejs npm
tools="${VORN_CACHE:-$HOME/.cache/vorn}/npm-action-validator-$version"
if [ ! -x "$tools/node_modules/.bin/action-validator" ]; then
    mkdir -p "$tools"
    npm install --prefix "$tools" --no-save --no-audit --no-fund "@action-validator/cli@$version" >/dev/null
fi

for workflow in .github/workflows/*.yml; do
    "$tools/node_modules/.bin/action-validator" "$workflow"
    echo "$workflow: valid"
done

# uses: owner/name@<40 hex digits>, nothing else.
if grep -nE '^\s*(- )?uses:' .github/workflows/*.yml | grep -vE 'uses: [^@ ]+@[0-9a-f]{40}( |$)'; then
    echo "an action above is not pinned by commit" >&2
    exit 1
fi
echo "every action is pinned by commit"
