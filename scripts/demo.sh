#!/usr/bin/env bash
# The demo: starts the dealer simulator in the background on loopback, then the terminal against
# it the way a user starts it (servers from Distribution.dst), with the login dialog prefilled for
# the practice account 800001. The dealer stops when the terminal ends.
#   scripts/demo.sh <bin folder> [dealer options...]
set -euo pipefail
BIN=$1
DEALER="$BIN/vorant-dealer"
TERMINAL="$BIN/vorant"
for program in "$DEALER" "$TERMINAL"; do
  if [[ ! -x "$program" ]]; then
    echo "demo: $(basename "$program") was not built into $BIN" >&2
    exit 1
  fi
done
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "demo: no display; run it on a desktop, or under a virtual one: xvfb-run -a ./vorant.sh demo" >&2
  exit 1
fi

LOG=$(mktemp)
# The servers the terminal reads at start, and the administrator's file with the statement
# designer off ([Client] Debug=0).
"$DEALER" --write-distribution "$BIN/Distribution.dst" --write-cntconfig "$BIN/CntConfig.ini" "${@:2}" >"$LOG" 2>&1 &
DEALER_PID=$!
trap 'kill "$DEALER_PID" 2>/dev/null || true; wait "$DEALER_PID" 2>/dev/null || true; rm -f "$LOG"' EXIT
for _ in $(seq 100); do
  grep -q 'listening' "$LOG" && break
  kill -0 "$DEALER_PID" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q 'listening' "$LOG"; then
  echo "demo: the dealer simulator did not start:" >&2
  cat "$LOG" >&2
  exit 1
fi

# Prefill the login dialog: practice account 800001 remembered, Simplified Chinese.
cat >"$BIN/user.cfg" <<'CFG'
[userConfig]
SYSResourceFile=Simplified
lastuser=800001
LastUserType=0
LastServer=0
LastNet=0
[userlisg]
800001=800001
800002=800002
CFG

cat <<TEXT
Vorant demo: $(grep -m1 'listening' "$LOG")
  the terminal opens its login dialog; log in with the practice account
    user 800001, password demo123   (also: 800002 / demo456; live 900001 / live123)
  the dealer simulator stops when the terminal ends.
TEXT
status=0
"$TERMINAL" -ZAVOZ || status=$?
exit $status
