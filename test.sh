#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test. Extra arguments go to ctest (for example -R Bruker).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh

BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSK_SANITIZE=ON -DVOSK_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-O1" >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" "$@"
