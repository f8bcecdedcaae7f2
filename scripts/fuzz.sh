#!/usr/bin/env bash
# Runs every libFuzzer target in BIN_DIR for SECONDS each over a working copy of its corpus and
# prints a table: target, runs, runs/s, coverage, corpus size, findings.
#   scripts/fuzz.sh BIN_DIR [SECONDS] [TARGET...]
# Findings (crash-, leak-, timeout-, oom- files) land in build/fuzz/findings/<target>/; new
# inputs in build/fuzz/work/<target>/ (copy the interesting ones to fuzz/corpus/<target>/).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=$1
SECONDS_EACH=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
OUT=$ROOT/build/fuzz
mkdir -p "$OUT/work" "$OUT/findings" "$OUT/logs"

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for b in "$BIN"/fuzz_*; do targets+=("$(basename "$b" | sed 's/^fuzz_//')"); done
fi

printf '%-18s %12s %9s %9s %8s %9s\n' target runs runs/s coverage corpus findings
status=0
for name in "${targets[@]}"; do
  work=$OUT/work/$name findings=$OUT/findings/$name log=$OUT/logs/$name.log
  mkdir -p "$work" "$findings"
  export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 QT_QPA_PLATFORM=offscreen
  "$BIN/fuzz_$name" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=20 -rss_limit_mb=2560 \
    -max_len=8192 -artifact_prefix="$findings/" "$work" "$ROOT/fuzz/corpus/$name" >"$log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //')
  corpus=$(find "$work" -type f | wc -l)
  found=$(find "$findings" -type f | wc -l)
  [[ $found -eq 0 ]] || status=1
  rate=$(( ${runs:-0} / SECONDS_EACH ))
  printf '%-18s %12s %9s %9s %8s %9s\n' "$name" "${runs:-0}" "$rate" "${cov:-?}" "$corpus" "$found"
done
exit $status
