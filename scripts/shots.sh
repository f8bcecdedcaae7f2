#!/usr/bin/env bash
# Photographs every window in each language: for each one starts a fresh dealer simulator on
# free loopback ports (the same seed, so every language shows the same accounts and prices),
# runs each shot_* program of the build on the offscreen platform into <output>/<language>/,
# and stops the dealer.
#   scripts/shots.sh <bin folder> <output folder> [Simplified|Traditional|English ...]
set -euo pipefail
BIN=$1
OUT=$2
shift 2
LANGUAGES=("$@")
((${#LANGUAGES[@]} > 0)) || LANGUAGES=(Simplified Traditional English)
export QT_QPA_PLATFORM=offscreen
LOG=$(mktemp)
DEALER_PID=
stop_dealer() {
  if [[ -n "$DEALER_PID" ]]; then
    kill "$DEALER_PID" 2>/dev/null || true
    wait "$DEALER_PID" 2>/dev/null || true
    DEALER_PID=
  fi
}
trap 'stop_dealer; rm -f "$LOG"' EXIT

start_dealer() {
  : >"$LOG"
  "$BIN/vorant-dealer" --trade-port 0 --quote-port 0 --history-port 0 --http-port 0 --seed 7 >"$LOG" 2>&1 &
  DEALER_PID=$!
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
  VORANT_SHOT_TRADE_PORT=$(port trade) VORANT_SHOT_QUOTE_PORT=$(port quote)
  VORANT_SHOT_HISTORY_PORT=$(port history) VORANT_SHOT_HTTP_PORT=$(port http)
  export VORANT_SHOT_TRADE_PORT VORANT_SHOT_QUOTE_PORT VORANT_SHOT_HISTORY_PORT VORANT_SHOT_HTTP_PORT
}

status=0
for language in "${LANGUAGES[@]}"; do
  folder="$OUT/${language,,}"
  mkdir -p "$folder"
  start_dealer
  for shot in "$BIN"/shot_*; do
    [[ -x "$shot" ]] || continue
    echo "== $(basename "$shot") ($language)"
    "$shot" --language "$language" --out "$folder" || status=1
  done
  stop_dealer
done
exit $status
