#!/usr/bin/env bash
# Checks that every C++ file of the project follows .clang-format.
# The expected formatter is Debian bookworm's clang-format 14; another version may format differently.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
expected=14
if ! command -v clang-format >/dev/null; then
  echo "format check: clang-format is missing (Debian package clang-format, version $expected)" >&2
  exit 1
fi
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != "$expected" ]; then
  echo "format check: expects clang-format $expected, found $(clang-format --version)" >&2
  exit 1
fi
bad=0
while IFS= read -r f; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (run: clang-format -i $f)" >&2
    bad=1
  fi
done < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
exit $bad
