#!/usr/bin/env bash
# Runs clang-format with the given options over every C++ file of the project: the files git
# knows (tracked, or new and not ignored), or, outside a git checkout, every one but the build
# folders'. Used by the build's format and check-format targets.
#
#   scripts/format-sources.sh CLANG_FORMAT [OPTIONS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
clang_format=$1
shift
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs -0 "$clang_format" "$@"
else
    find . \( -name 'build*' -o -name .git -o -name demo-output \) -prune -o \
        \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 "$clang_format" "$@"
fi
