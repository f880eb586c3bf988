#!/usr/bin/env bash
# Lists the dynamic symbols a built plug-in module defines and fails unless
# they are exactly the given entry points: anything more can bind to another
# module's code in a host that loads modules globally, anything less and the
# host cannot load it.
# Usage: Exports.sh NM MODULE ENTRY_POINT...
set -euo pipefail
nm=$1 module=$2
shift 2

exported=$("$nm" -D --defined-only "$module" | awk '{ print $NF }' | sort)
wanted=$(printf '%s\n' "$@" | sort)
if [ "$exported" != "$wanted" ]; then
    echo "$module exports what it should not (>) or lacks an entry point (<):"
    diff <(echo "$wanted") <(echo "$exported") | grep '^[<>]' | head -n 40
    exit 1
fi
