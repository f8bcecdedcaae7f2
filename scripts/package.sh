#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it without installing
# it on this machine: the listing holds every expected file, and the terminal unpacked into a
# scratch folder, started from its launcher by a user who may not write its program folder,
# stays at the login dialog in each language with its shipped files found, tries to write
# nothing beside the program and keeps what it writes in that user's XDG folders; the unpacked
# dealer simulator starts and writes a server list there that the terminal reads.
#   scripts/package.sh <build dir>
set -euo pipefail
BUILD=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)

rm -f "$BUILD"/vorant_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
debs=("$BUILD"/vorant_*.deb)
deb=${debs[0]}

expected=$(sed -n 's/^  \([a-z].*[^)]\))\{0,1\}$/\1/p' "$ROOT/tests/package/ExpectedFiles.cmake" | tr -d ')')
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./usr/||')
missing=0
for f in $expected; do
  if ! grep -qx "$f" <<<"$listing"; then echo "missing from the package: $f" >&2; missing=1; fi
done
((missing == 0)) || exit 1

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
tree="$scratch/tree"
program="$tree/usr/lib/vorant"
dpkg-deb -x "$deb" "$tree"
# As installed: a program folder this user may not write. Root writes anywhere, so the run
# drops to nobody; the terminal must then keep its files in the XDG folders of a scratch home.
chmod -R a-w "$tree"
home="$scratch/home"
mkdir -p "$home/run" "$home/.config/vorant"
chmod 700 "$home/run"
run_as=()
if ((EUID == 0)); then
  chown -R 65534:65534 "$home"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# Every file operation of the run is traced, so that a write the folder's permissions refuse
# still shows, and so do the shipped files the terminal opened.
trace=()
if strace -f -qq -o /dev/null true 2>/dev/null; then
  trace=(strace -f -qq -e trace=%file -o "$scratch/trace")
else
  echo "warning: strace cannot trace here; only the folder listing is compared" >&2
fi
snapshot() { (cd "$tree" && find . -printf '%p %y %s %m %T@\n' | sort); }
before=$(snapshot)

fail() {
  echo "$1" >&2
  [[ -f "$scratch/start.log" ]] && cat "$scratch/start.log" >&2
  exit 1
}

# <language>: starts the terminal from an unrelated folder, as a desktop entry would; still
# running after the wait means it stayed at the login dialog instead of quitting.
start_terminal() {
  local language=$1 status=0
  # The language chosen at the last login lives in the user's settings, as the login dialog's
  # list names it, in GBK.
  local choice=English
  [[ $language == Simplified ]] && choice=简体中文
  [[ $language == Traditional ]] && choice=繁體中文
  printf '[userConfig]\nSYSResourceFile=%s\n' "$choice" | iconv -f UTF-8 -t GBK >"$home/.config/vorant/user.cfg"
  ((EUID == 0)) && chown 65534:65534 "$home/.config/vorant/user.cfg"
  rm -f "$scratch/trace"
  (cd / && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
    XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    "${trace[@]}" timeout 10 "${run_as[@]}" "$tree/usr/bin/vorant" -ZAVOZ) >"$scratch/start.log" 2>&1 || status=$?
  ((status == 124)) || fail "the unpacked terminal ($language) quit with status $status:"
  grep -q "Cannot create the folder" "$scratch/start.log" && fail "the terminal could not make its user folders:"
  [[ -f "$scratch/trace" ]] || return 0
  # Opened for reading and found: the launcher led to the program folder.
  for file in "$language.lng" zor.ico; do
    grep -F "\"$program/$file\", O_RDONLY" "$scratch/trace" | grep -vq '= -1 ' ||
      fail "the terminal ($language) did not read its shipped $file"
  done
  # Anything that would create, change or remove a file in the tree, refused or not.
  local writes
  writes=$(awk -v tree="\"$tree" 'index($0, tree) {
      name = $2; sub(/\(.*/, "", name)
      if (name ~ /^(creat|mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|chmod|fchmodat|chown|lchown|fchownat|truncate|utime|utimes|utimensat)$/ ||
          (name ~ /^open/ && $0 ~ /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/)) print
    }' "$scratch/trace")
  [[ -z "$writes" ]] || fail "the terminal ($language) tried to write beside the program:
$writes"
}

for language in Simplified Traditional; do
  start_terminal "$language"
done
# The shipped dealer simulator starts from the package and names itself in the user's server
# list, which the terminal then reads before the (absent) one in its program folder.
data="$home/.local/share/vorant"
dealer_log="$scratch/dealer.log"
(cd / && env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "${run_as[@]}" "$program/vorant-dealer" \
  --trade-port 0 --quote-port 0 --history-port 0 --http-port 0 --write-distribution "$data/Distribution.dst") \
  >"$dealer_log" 2>&1 &
dealer=$!
for _ in $(seq 100); do
  grep -q listening "$dealer_log" && break
  sleep 0.1
done
kill "$dealer" 2>/dev/null || true
wait "$dealer" 2>/dev/null || true
grep -q listening "$dealer_log" || { cat "$dealer_log" >&2; fail "the unpacked vorant-dealer did not start"; }
log_lines=$(wc -l <"$data/vorant.log" 2>/dev/null || echo 0)
start_terminal English
if [[ -f "$scratch/trace" ]]; then
  grep -F "\"$data/Distribution.dst\", O_RDONLY" "$scratch/trace" | grep -vq '= -1 ' ||
    fail "the terminal did not read the user's Distribution.dst"
fi
if tail -n +"$((log_lines + 1))" "$data/vorant.log" 2>/dev/null | grep -q Distribution.dst; then
  fail "the terminal could not use the user's Distribution.dst: $(tail -n 1 "$data/vorant.log")"
fi
if [[ "$(snapshot)" != "$before" ]]; then
  echo "the terminal changed its unpacked program folder:" >&2
  diff <(echo "$before") <(snapshot) >&2 || true
  exit 1
fi
echo "files in the user's folders after the runs (user.cfg holds the language this check chose):"
(cd "$home" && find .config .local -type f 2>/dev/null | sed 's/^/  /') || true
if [[ -f "$home/.local/share/vorant/vorant.log" ]]; then
  echo "the terminal's log:"
  sed 's/^/  /' "$home/.local/share/vorant/vorant.log"
fi
echo "$deb"
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Depends|Recommends):'
