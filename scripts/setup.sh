#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# apt is only asked when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev
  libopencv-dev libzbar-dev libtiff-dev libjpeg-dev
  libxml2-dev
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  unixodbc unixodbc-dev odbc-postgresql postgresql-15 postgresql-15-orafce
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-wqy-microhei fonts-noto-cjk
  libsane-dev libsane1 sane-utils
  libgsf-1-dev python3 python3-xlrd gnumeric
)
# scripts/run.sh with TESSAL_DEMO_SHOT drives the program under a private X server.
if [ "${1:-}" = "--headless-run" ]; then
  PACKAGES+=(xvfb xdotool imagemagick)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
