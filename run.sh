#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the given files.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
./setup.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOSK_TESTS=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target vosk
# Paths are taken as given, relative to where run.sh was called from.
cd "$OLDPWD" 2>/dev/null || true
exec "$here/$BUILD/app/vosk" "$@"
