#!/usr/bin/env bash
# The command line of the real binary, without a terminal: --help and --version on standard
# output with status 0, alone and after every subcommand; a wrong command line one line on
# standard error with status 2; nothing of it touches the terminal or makes a file.
set -u
bin=${1:?KDL binary}
dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-e2e.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/work"
cd "$dir/work" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # EXPECTED-STATUS, then the arguments
  local want=$1
  shift
  "$bin" "$@" </dev/null >"$dir/out" 2>"$dir/err"
  local status=$?
  [ "$status" -eq "$want" ] || fail "KDL $*: exit status $status, expected $want"
  [ -z "$(ls -A)" ] || fail "KDL $*: files were made: $(ls -A)"
}

run 0 --help
grep -q '^Usage: KDL$' "$dir/out" || fail "--help: no usage: $(cat "$dir/out")"
[ ! -s "$dir/err" ] || fail "--help wrote on standard error: $(cat "$dir/err")"
# Every subcommand's own help works and starts with its usage line.
for name in $(sed -n 's/^  \([a-z][a-z-]*\)   .*/\1/p' "$dir/out"); do
  run 0 "$name" --help
  head -1 "$dir/out" | grep -q "^Usage: KDL $name" || fail "$name --help: $(head -1 "$dir/out")"
  grep -q '^  --version  *show the version and exit$' "$dir/out" || fail "$name --help lacks --version"
  run 0 "$name" --version
  grep -qx 'KDL (Teleminder) [0-9][0-9.]*' "$dir/out" || fail "$name --version: $(cat "$dir/out")"
  [ ! -s "$dir/err" ] || fail "$name --version wrote on standard error: $(cat "$dir/err")"
done

run 0 --version
grep -q '^KDL (Teleminder) [0-9]' "$dir/out" || fail "--version: $(cat "$dir/out")"

for wrong in --bogus -x "no-such-subcommand" "--help extra"; do
  # shellcheck disable=SC2086
  run 2 $wrong
  [ ! -s "$dir/out" ] || fail "KDL $wrong wrote on standard output"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "KDL $wrong: expected one line: $(cat "$dir/err")"
  grep -q '(usage: KDL ' "$dir/err" || fail "KDL $wrong: no usage: $(cat "$dir/err")"
done

# The lower-case name is the same program.
"$(dirname "$bin")/kdl" --version </dev/null >"$dir/out2" 2>&1 || fail "kdl --version failed"
"$bin" --version </dev/null | cmp -s - "$dir/out2" || fail "kdl --version differs"
echo "PASS: command line"
