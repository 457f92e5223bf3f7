#!/usr/bin/env bash
# The CLAP format's reference validator (clap-validator 0.4.1) on a built
# Vorn.clap.
#
#   scripts/clap-validator.sh validate CLAP
#       every test: none may fail, and none may warn but the timing-based
#       process-audio-denormals (a slowdown measured on a busy machine)
#   scripts/clap-validator.sh fuzz SECONDS CLAP
#       the validator's own fuzzer (random parameter events, transport and
#       audio) for SECONDS
#
# The validator is VORN_CLAP_VALIDATOR when set, else the copy in a
# shared/tools folder beside or above the checkout (Linux x86-64), else the
# release's own binary, downloaded once per machine and run only if its zip
# has the SHA-256 below.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: scripts/clap-validator.sh validate CLAP | fuzz SECONDS CLAP" >&2; exit 2; }
mode=${1:-}
case "$mode" in
    validate) [ $# -eq 2 ] || usage; clap=$2 ;;
    fuzz) [ $# -eq 3 ] || usage; seconds=$2; clap=$3 ;;
    *) usage ;;
esac

version=0.4.1
release=https://github.com/free-audio/clap-validator/releases/download/$version
case "$(uname -s)" in
    Darwin) zip=clap-validator-0.4.1-127-g152b982-macos-universal.zip
            sha256=bbec8cd7d18274e549d5d8c12ece3cec54be966129388dd2e742b9957f2ba9f1 ;;
    MINGW* | MSYS* | CYGWIN*) zip=clap-validator-0.4.1-127-g152b982-windows.zip
            sha256=d935c3af0a45c3911ea2e900f4aa5d6709dac82bb485f0c4ce28648ab2cd0c10 ;;
    *) zip=clap-validator-0.4.1-127-g152b982-ubuntu-22.04.zip
       sha256=49edadcfb407ea0dd946ce418300e853fbd2660fa4b0d00e4f19ff8eef24ad90 ;;
esac

# Prints the validator's path, downloading the release's binary if need be.
find_validator() {
    if [ -n "${VORN_CLAP_VALIDATOR:-}" ]; then
        echo "$VORN_CLAP_VALIDATOR"
        return
    fi
    if [ "$(uname -s)-$(uname -m)" = Linux-x86_64 ]; then
        for folder in "$root/../shared/tools" "$root/../../shared/tools"; do
            if [ -x "$folder/clap-validator" ]; then
                echo "$folder/clap-validator"
                return
            fi
        done
    fi

    local tools="${VORN_CACHE:-$HOME/.cache/vorn}/clap-validator-$version"
    "$root/scripts/pinned-download.sh" "$release/$zip" "$sha256" "$tools/$zip" >&2 || exit 1
    if [ ! -d "$tools/unpacked" ]; then
        mkdir -p "$tools/unpacked"
        # The macOS and Linux zips hold a tarball, which holds the program.
        (cd "$tools/unpacked" && unzip -oq "../$zip" && for t in *.tar.gz; do [ -e "$t" ] && tar xzf "$t"; done; true)
    fi
    local program
    program=$(find "$tools/unpacked" -type f \( -name clap-validator -o -name clap-validator.exe \) | head -n 1)
    [ -n "$program" ] || { echo "no clap-validator in $zip" >&2; exit 1; }
    chmod +x "$program"
    echo "$program"
}

# Linux machines get Python from Debian where it is missing.
[ "$(uname -s)" = Linux ] && "$root/scripts/install-deps.sh" python3 unzip curl >/dev/null
validator=$(find_validator)
# The validator empties its own folder in TMPDIR (XDG_RUNTIME_DIR first)
# when it starts: each run gets its own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
unset XDG_RUNTIME_DIR

if [ "$mode" = fuzz ]; then
    echo "== clap-validator fuzz, $seconds s: $clap"
    "$validator" fuzz --duration "${seconds}s" "$clap" >"$scratch/fuzz.log" 2>&1 || {
        grep -vE 'Text conversion error' "$scratch/fuzz.log" | tail -n 30
        echo "clap-validator's fuzzer failed on $clap" >&2
        exit 1
    }
    tail -n 1 "$scratch/fuzz.log"
    exit 0
fi

echo "== clap-validator validate: $clap"
status=0
"$validator" validate --hide-output --json "$clap" >"$scratch/report.json" 2>"$scratch/validate.log" || status=$?
if [ ! -s "$scratch/report.json" ]; then
    tail -n 30 "$scratch/validate.log"
    echo "clap-validator gave no report (exit status $status)" >&2
    exit 1
fi

# Windows' runners call it python.
python=$(command -v python3 || command -v python)
"$python" - "$scratch/report.json" "$status" <<'EOF'
import json, sys

report = json.load(open(sys.argv[1]))
counts, problems = {}, []
for result in report["results"]:
    test = next(iter(result["test"].values()))["test"]
    code, details = result["status"]["code"], result["status"].get("details") or ""
    counts[code] = counts.get(code, 0) + 1
    # The denormals test times the plug-in with and without subnormal input:
    # a busy machine can make it warn.
    if code in ("failed", "crashed") or (code == "warning" and test != "process-audio-denormals"):
        problems.append(f"{code.upper()} {test}: {details}")
    elif code == "warning":
        print(f"(timing warning, allowed) {test}: {details}")

print(f"{len(report['results'])} tests run: " + ", ".join(f"{n} {code}" for code, n in sorted(counts.items())))
for problem in problems:
    print(problem)
if problems or sys.argv[2] != "0":
    sys.exit(1)
EOF
