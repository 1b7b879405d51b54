#!/usr/bin/env bash
# Builds KDL and every test, then runs them all through ctest.
# With SANITIZE=1 the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
dir="$here/build"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKDL_WERROR=ON)
if [ "${SANITIZE:-0}" = 1 ]; then
  dir="$here/build-asan"
  opts=(-DCMAKE_BUILD_TYPE=Debug -DKDL_WERROR=ON -DKDL_SANITIZE=ON)
fi
cmake -S "$here" -B "$dir" "${opts[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "$@"
