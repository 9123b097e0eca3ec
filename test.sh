#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a normal
# build with the widget tests, then everything again, widget tests included,
# under AddressSanitizer, UBSan and LeakSanitizer (Qt itself comes from the
# system and stays uninstrumented).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
dorvane_ensure_packages

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DDORVANE_GUI=ON -DDORVANE_BENCH=OFF -DDORVANE_SANITIZE=ON
cmake --build build-asan -j "$jobs"
# Leaks owned by system libraries alone (fontconfig, plugins Qt loads) are
# listed in scripts/lsan-system.supp; nothing of ours may be.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-system.supp:print_suppressions=0" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
