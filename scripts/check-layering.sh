#!/usr/bin/env bash
# The layering of the source tree (see check_layering.py for its rules).
#   check-layering.sh [SOURCE_ROOT]
exec python3 "$(dirname "$0")/check_layering.py" "$@"
