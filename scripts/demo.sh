#!/usr/bin/env bash
# Starts what is runnable from a release build folder.
set -euo pipefail
BIN=$1
echo "Built into $BIN."
echo "Runnable now:"
for exe in "$BIN"/*; do
  [[ -x "$exe" && -f "$exe" ]] && echo "  $(basename "$exe")"
done
echo "The terminal and the dealer simulator start here once they are built."
