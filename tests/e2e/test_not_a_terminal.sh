#!/usr/bin/env bash
# Without a terminal KDL writes one line on standard error, nothing else, and exits with 2.
set -u
bin=${1:?KDL binary}
dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-e2e.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

check() {  # DESCRIPTION, then how KDL is run
  local what=$1
  shift
  "$@" >"$dir/out" 2>"$dir/err"
  local status=$?
  [ "$status" -eq 2 ] || fail "$what: exit status $status, expected 2"
  [ ! -s "$dir/out" ] || fail "$what: something was written on standard output"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$what: expected one line on standard error, got: $(cat "$dir/err")"
  [ -z "$(ls -A "$dir" | grep -v -x -e out -e err)" ] || fail "$what: files were made: $(ls "$dir")"
}

check "input from /dev/null" "$bin" </dev/null
check "input from a pipe" sh -c 'echo | "$0"' "$bin"
check "an argument" "$bin" extra </dev/null
echo "PASS: no terminal"
