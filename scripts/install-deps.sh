#!/usr/bin/env bash
# Installs every Debian package needed to build, test, benchmark and run the project.
# Idempotent and non-interactive; does nothing when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev libkainjow-mustache-dev libqt6sql6-sqlite
  zlib1g-dev libsqlite3-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-noto-cjk poppler-utils
  file dpkg-dev strace
  dante-server tinyproxy
)

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

# The SOCKS 5 proxy tests authenticate against a system account: a locked one without a
# home or shell, whose password the tests set to a fresh random value while they run.
PROXY_TEST_USER=vorant-proxy-test
if ! getent passwd "$PROXY_TEST_USER" >/dev/null; then
  $SUDO useradd --system --no-create-home --shell /usr/sbin/nologin "$PROXY_TEST_USER"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
# The proxy daemons are started by the tests themselves on loopback, never as services.
for svc in danted tinyproxy; do
  $SUDO systemctl disable --now "$svc" >/dev/null 2>&1 || true
  $SUDO service "$svc" stop >/dev/null 2>&1 || true
done
