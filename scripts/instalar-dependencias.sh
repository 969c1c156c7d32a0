#!/usr/bin/env bash
# Installs the Debian 12 packages the program and its tests need.
set -eo pipefail

pacotes=(
  # the build
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins qt6-l10n-tools qt6-translations-l10n
  qtkeychain-qt6-dev libsodium-dev libssl-dev libqrcodegencpp-dev libqrcodegen-dev zlib1g-dev libsqlite3-dev
  # the program at run time: its secret store, fonts, and xdg-open for the
  # documents and links it hands to the desktop
  libsecret-1-0 libsecret-tools gnome-keyring dbus dbus-x11 fonts-dejavu-core fonts-noto-color-emoji xdg-utils
  # the tools the tests judge the program's output with: openssl, xmlsec1,
  # pdftotext/pdfinfo/pdftoppm, zbarimg, identify (gzip, base64 and sh are in
  # every Debian); sqlite3 and xvfb to look at the database and the windows by hand
  openssl xmlsec1 poppler-utils zbar-tools imagemagick sqlite3 xvfb xauth
)

faltando=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltando+=("$p")
done
[ ${#faltando[@]} -eq 0 ] && exit 0

sudo_se_preciso=()
[ "$(id -u)" -ne 0 ] && sudo_se_preciso=(sudo)
"${sudo_se_preciso[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_se_preciso[@]}" apt-get install -y --no-install-recommends "${faltando[@]}"
