#!/usr/bin/env bash
# Installs the Debian packages the build needs, or says how to.
# Sourced by run.sh and test.sh.

DORVANE_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libgl1-mesa-dev
                  libgtest-dev libgmock-dev libbenchmark-dev xauth xvfb)

dorvane_missing_packages() {
  local missing=()
  local p
  for p in "${DORVANE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

dorvane_ensure_packages() {
  local missing
  missing=$(dorvane_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: $missing" >&2
    echo "Run as root first:  apt-get update && apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}
