#!/usr/bin/env bash
# Checks that the C++ lines written or changed since the style file came in
# (.clang-format, checked with clang-format 14, Debian 12's) follow it. Lines
# no change has touched keep their layout: the framework's style that the
# file follows, with the aligned tables of constants and of test cases that
# clang-format cannot keep.
#
#   scripts/check-format.sh [BASE]         checks the lines changed since BASE
#                                          (a commit; by default the one that
#                                          added .clang-format)
#   scripts/check-format.sh --fix [BASE]   formats those lines in place
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = --fix ]; then
    fix=1
    shift
fi

command -v git-clang-format >/dev/null || scripts/install-deps.sh clang-format >/dev/null
major=$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$major" != 14 ]; then
    echo "check-format: the style is checked with clang-format 14 (Debian 12's), not $major: nothing checked."
    exit 0
fi

base=${1:-$(git log --diff-filter=A --format=%H -1 -- .clang-format)}
if [ -z "$base" ] && [ "$(git rev-parse --is-shallow-repository)" = true ]; then
    # A shallow clone lacks the commit that added the style file: the lines
    # changed since its oldest commit are what can be checked.
    base=$(git rev-list --max-parents=0 HEAD | tail -n 1)
    echo "check-format: a shallow clone; checking the lines changed since its oldest commit, $(git rev-parse --short "$base")."
fi
if [ -z "$base" ] || ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "check-format: no commit to compare with: name one." >&2
    exit 2
fi

if [ "$fix" -eq 1 ]; then
    git clang-format --force --extensions cpp,h "$base" -- source tests tools
    exit 0
fi

changes=$(git clang-format --diff --extensions cpp,h "$base" -- source tests tools)
case "$changes" in
    "" | "no modified files to format" | "clang-format did not modify any files")
        echo "check-format: every C++ line changed since $(git rev-parse --short "$base") follows .clang-format."
        ;;
    *)
        printf '%s\n' "$changes"
        echo "check-format: these lines do not follow .clang-format; scripts/check-format.sh --fix formats them." >&2
        exit 1
        ;;
esac
