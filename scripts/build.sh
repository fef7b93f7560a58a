#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR): everything, or the targets named in
# $BUILD_TARGETS. Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# shellcheck disable=SC2086
ninja -C "$build" ${BUILD_TARGETS:-}
