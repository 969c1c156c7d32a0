#!/usr/bin/env bash
# On a fresh Debian 12 machine: installs what is needed, builds, and runs every
# test through CTest. The tests run with a temporary HOME and a secret store of
# their own (a gnome-keyring in a private D-Bus session), never the user's.
set -eo pipefail
# A CDPATH in the environment would make cd print the folder it found into
# the paths taken with $(cd ... && pwd).
unset CDPATH
raiz=$(cd "$(dirname "$0")/.." && pwd)
"$raiz/scripts/instalar-dependencias.sh"
"$raiz/scripts/compilar.sh"

isolado=$(mktemp -d)
trap 'rm -rf "$isolado"' EXIT
export HOME="$isolado/home" XDG_DATA_HOME="$isolado/home/.local/share" \
       XDG_CONFIG_HOME="$isolado/home/.config" XDG_CACHE_HOME="$isolado/home/.cache" \
       XDG_RUNTIME_DIR="$isolado/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

cd "$raiz/build"
dbus-run-session -- sh -c '
  printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec ctest --output-on-failure -j "$(nproc)" "$@"' sh "$@" </dev/null
