#!/usr/bin/env bash
# Photographs every window: starts the dealer simulator on free loopback ports, runs each
# shot_* program of the build on the offscreen platform, and stops the dealer.
#   scripts/shots.sh <bin folder> <output folder>
set -euo pipefail
BIN=$1
OUT=$2
mkdir -p "$OUT"
LOG=$(mktemp)
"$BIN/vorant-dealer" --trade-port 0 --quote-port 0 --history-port 0 --http-port 0 --seed 7 >"$LOG" 2>&1 &
DEALER_PID=$!
trap 'kill "$DEALER_PID" 2>/dev/null || true; rm -f "$LOG"' EXIT
for _ in $(seq 100); do
  grep -q 'listening' "$LOG" && break
  sleep 0.1
done
LINE=$(grep -m1 'listening' "$LOG" || true)
if [[ -z "$LINE" ]]; then
  echo "shots: the dealer simulator did not start" >&2
  cat "$LOG" >&2
  exit 1
fi
port() { sed -n "s/.*$1=\([0-9]*\).*/\1/p" <<<"$LINE"; }
export VORANT_SHOT_TRADE_PORT=$(port trade) VORANT_SHOT_QUOTE_PORT=$(port quote)
export VORANT_SHOT_HISTORY_PORT=$(port history) VORANT_SHOT_HTTP_PORT=$(port http)
export QT_QPA_PLATFORM=offscreen
status=0
for shot in "$BIN"/shot_*; do
  [[ -x "$shot" ]] || continue
  echo "== $(basename "$shot")"
  "$shot" --out "$OUT" || status=1
done
exit $status
