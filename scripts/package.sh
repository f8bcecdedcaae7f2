#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it without installing
# it on this machine: the listing holds every expected file, and the terminal unpacked into a
# scratch folder starts from its launcher and stays at the login dialog with its files found.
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
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
# From an unrelated folder, as a desktop entry would start it; still running after the wait
# means it reached the login dialog instead of quitting on a missing file.
log="$scratch/start.log"
status=0
(cd / && QT_QPA_PLATFORM=offscreen timeout 10 "$scratch/usr/bin/vorant" -ZAVOZ) >"$log" 2>&1 || status=$?
if ((status != 124)); then
  echo "the unpacked terminal quit with status $status:" >&2
  cat "$log" >&2
  exit 1
fi
echo "$deb"
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Depends|Recommends):'
