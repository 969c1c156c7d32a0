#!/usr/bin/env bash
# Installs the Debian 12 packages the program and its tests need.
set -eo pipefail

pacotes=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins qt6-l10n-tools qt6-translations-l10n
  qtkeychain-qt6-dev libsecret-1-0 libsecret-tools gnome-keyring dbus dbus-x11
  libsodium-dev libssl-dev libqrcodegencpp-dev libqrcodegen-dev zlib1g-dev
  sqlite3 libsqlite3-dev fonts-dejavu-core fonts-noto-color-emoji poppler-utils zbar-tools xmlsec1 xvfb xauth imagemagick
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
