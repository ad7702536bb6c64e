#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config
      qt6-base-dev libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev qt6-serialport-dev qt6-multimedia-dev
      libzint-dev libxlsxwriter-dev libfreexl-dev libminizip-dev libgsf-1-dev
      libcurl4-openssl-dev libssl-dev zlib1g-dev googletest libgtest-dev
      libcups2-dev cups-ipp-utils
      fonts-noto-cjk unicode-data poppler-utils openssl python3-pyftpdlib python3-openssl
      qt6-translations-l10n breeze-icon-theme libqt6svg6)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
