#!/usr/bin/env bash
# Installs what is missing, builds Dorvane and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
dorvane_ensure_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Dorvane

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Run Dorvane on a desktop session, or without one as:" >&2
  echo "  xvfb-run -a ./build/Dorvane $*" >&2
  exit 1
fi
exec ./build/Dorvane "$@"
