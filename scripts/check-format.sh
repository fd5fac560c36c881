#!/usr/bin/env bash
# Fails when a C++ file of the tree strays from .clang-format; names each.
# clang-format -i FILE mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: clean"
