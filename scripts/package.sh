#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it without installing
# it on this machine: the listing holds every expected file, and the terminal unpacked into a
# scratch folder starts from its launcher and stays at the login dialog with its files found,
# leaving the program folder as shipped and writing only into the user's folders.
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
dpkg-deb -x "$deb" "$tree"
# As installed: a program folder this user may not write. Root writes anywhere, so the run
# drops to nobody; the terminal must then keep its files in the XDG folders of a scratch home.
chmod -R a-w "$tree"
home="$scratch/home"
mkdir -p "$home/run"
chmod 700 "$home/run"
run_as=()
if ((EUID == 0)); then
  chown -R 65534:65534 "$home"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
snapshot() { (cd "$tree" && find . -printf '%p %y %s %m %T@\n' | sort); }
before=$(snapshot)
# From an unrelated folder, as a desktop entry would start it; still running after the wait
# means it reached the login dialog instead of quitting on a missing file.
log="$scratch/start.log"
status=0
(cd / && env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/run" \
  QT_QPA_PLATFORM=offscreen timeout 10 "${run_as[@]}" "$tree/usr/bin/vorant" -ZAVOZ) >"$log" 2>&1 || status=$?
if ((status != 124)); then
  echo "the unpacked terminal quit with status $status:" >&2
  cat "$log" >&2
  exit 1
fi
if [[ "$(snapshot)" != "$before" ]]; then
  echo "the terminal changed its unpacked program folder:" >&2
  diff <(echo "$before") <(snapshot) >&2 || true
  exit 1
fi
if grep -q "Cannot create the folder" "$log"; then
  echo "the terminal could not make its user folders:" >&2
  cat "$log" >&2
  exit 1
fi
echo "files the terminal wrote in its user folders:"
(cd "$home" && find .config .local -type f 2>/dev/null | sed 's/^/  /') || true
echo "$deb"
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Depends|Recommends):'
