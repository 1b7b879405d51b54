#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each for the given number of
# seconds (default 60), then reports the runs each made and what it found.
#
#   fuzz/run.sh [SECONDS] [TARGET...]      e.g.  fuzz/run.sh 600   or   fuzz/run.sh 30 fuzz_keys
#
# FUZZ_BUILD: the build directory (default: build-fuzz beside the sources).
# FUZZ_PROCS: processes per target (default 2).
# Corpora are kept in $FUZZ_BUILD/corpus/<target> and grow from run to run; inputs that fail are
# written to $FUZZ_BUILD/findings/<target>/; the fuzzer's own output is in $FUZZ_BUILD/logs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(dirname "$here")"
build="${FUZZ_BUILD:-$src/build-fuzz}"
procs="${FUZZ_PROCS:-2}"
seconds="${1:-60}"
shift || true
all=(fuzz_title_file fuzz_showtime fuzz_schedule fuzz_keys)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

command -v clang++ >/dev/null || {
  echo "clang++ is missing: bash scripts/deps.sh clang libclang-rt-14-dev" >&2
  exit 2
}
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKDL_FUZZ=ON -DKDL_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The title files are written and rewritten for every input: keep them in memory where we can.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Seeds: the sample files and the kept reproducers.
seed() {
  local target="$1" corpus="$build/corpus/$1" name
  mkdir -p "$corpus"
  if [ -d "$src/tests/data/fuzz/${target#fuzz_}" ]; then
    cp -n "$src/tests/data/fuzz/${target#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  fi
  case "$target" in
    fuzz_title_file)
      for name in CURRFIL LIBFIL; do
        { printf '\0\0\0'; cat "$src/samples/$name"; } >"$corpus/seed-$name"
        { printf '\005\011\002'; cat "$src/samples/$name"; } >"$corpus/seed-$name-short-reads"
      done ;;
    fuzz_showtime)
      awk 'NR % 2 == 0' "$src/samples/CURRFIL" | tr -d '\r' | head -20 | split -l 1 - "$corpus/seed-" ;;
    fuzz_schedule)
      # Settings (see ScheduleFuzz.h): WED; civilian, screen only / military, hard copy; 01 to 32.
      for settings in '\000\000\000\000\001\003\002' '\002\003\000\000\001\003\002'; do
        { printf "$settings"; cat "$src/samples/CURRFIL"; printf '\0LIBFIL\0'; cat "$src/samples/LIBFIL"; } \
          >"$corpus/seed-samples-$(printf "$settings" | od -An -tx1 | tr -d ' \n')"
      done ;;
    fuzz_keys)
      printf 'abc\r' >"$corpus/seed-letters"
      printf '\033[A\033OP\033[3~' >"$corpus/seed-keys"
      printf '\303\251\342\226\210' >"$corpus/seed-utf8" ;;
  esac
}

pids=()
for target in "${targets[@]}"; do
  seed "$target"
  mkdir -p "$build/findings/$target" "$build/logs"
  extra=()
  [ "$target" = fuzz_keys ] && extra+=(-dict="$here/keys.dict")
  (cd "$build/logs" &&
    "$build/fuzz/$target" "$build/corpus/$target" -fork="$procs" -ignore_crashes=1 \
      -ignore_timeouts=1 -ignore_ooms=1 -timeout=20 -rss_limit_mb=2048 \
      -max_total_time="$seconds" -artifact_prefix="$build/findings/$target/" "${extra[@]}" \
      >"$build/logs/$target.log" 2>&1) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  runs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')"
  found="$(find "$build/findings/$target" -type f | wc -l)"
  printf '%-16s %12s runs in %ss, %s finding(s)\n' "$target" "${runs:-0}" "$seconds" "$found"
  [ "$found" -eq 0 ] || status=1
done
exit $status
