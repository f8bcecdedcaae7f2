#!/usr/bin/env bash
# Starts the dealer simulator from a release build folder in the foreground; Ctrl-C stops it.
set -euo pipefail
BIN=$1
DEALER="$BIN/vorant-dealer"
if [[ ! -x "$DEALER" ]]; then
  echo "vorant-dealer was not built into $BIN" >&2
  exit 1
fi
cat <<'TEXT'
Vorant dealer simulator
  trading port 4791 on 127.0.0.1 (terminal: ZOR_Host=127.0.0.1, Trade_Port=4791)
  quotes 4792, chart data 4793, news, pages and scenario control http://127.0.0.1:4794/
  Distribution.dst and CntConfig.ini for these ports are written beside the terminal
  demo accounts (account / password):
    practice  800001 / demo123     practice  800002 / demo456
    live      900001 / live123     disabled  800099 / demo999
  data is kept in memory; start vorant-dealer with --db FILE to keep it (see --help).
Press Ctrl-C to stop.
TEXT
exec "$DEALER" --write-distribution "$BIN/Distribution.dst" --write-cntconfig "$BIN/CntConfig.ini" "${@:2}"
