#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need; only the
# missing ones, so a prepared machine starts at once.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config lld clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg62-turbo-dev
  libsdl2-dev libx11-dev libxtst-dev libxfixes-dev libfreexl-dev zlib1g-dev
  fonts-wqy-zenhei fonts-arphic-uming fonts-liberation unicode-data python3
  xvfb xauth xdg-utils openbox xclip strace
  dbus fcitx5 fcitx5-pinyin
  python3-xlwt python3-xlrd python3-openpyxl
  # The spreadsheet program the contact book's workbooks go to and come from (tests/app).
  libreoffice-calc-nogui
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
