#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools libqt5sql5-sqlite libqt5opengl5-dev
  qtmultimedia5-dev libqt5multimedia5-plugins libqt5svg5-dev
  libqwt-qt5-dev libtinyxml-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg
  libx11-dev libx11-xcb-dev libxext-dev libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3 time
  sqlite3 iproute2 procps
  xvfb xauth x11-utils xcompmgr
  dbus
  # the skin's font, and the stand-in for the channel title's font
  fonts-dejavu-core fonts-wqy-zenhei
  qttools5-dev qttranslations5-l10n
  # A CJK font fontconfig offers by default, so Chinese texts show as glyphs
  # (WenQuanYi Zen Hei: one family for every CJK text, 16 MB installed).
  fonts-wqy-zenhei
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
