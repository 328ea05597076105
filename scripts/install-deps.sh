#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing; with
# --tests also those only the tests need (GoogleTest and libvterm).
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libncurses-dev ncurses-bin ncurses-term)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libvterm-dev libgtest-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
