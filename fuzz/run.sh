#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each for the given number of
# seconds (default 60), then reports the runs each made and what it found.
#
#   fuzz/run.sh [SECONDS] [TARGET...]      e.g.  fuzz/run.sh 600   or   fuzz/run.sh 30 fuzz_keys
#   fuzz/run.sh --replay [TARGET...]       builds the whole program and every target with clang,
#                                          then runs each target once on its kept inputs (CI)
#
# FUZZ_BUILD: the build directory (default: build-fuzz beside the sources).
# FUZZ_PROCS: processes per target (default 2).
# Corpora are kept in $FUZZ_BUILD/corpus/<target> and grow from run to run; inputs that fail are
# written to $FUZZ_BUILD/findings/<target>/; the fuzzer's own output is in $FUZZ_BUILD/logs.
# The kept inputs, which seed every run and are what --replay runs: the seeds made below from
# the sample files, fuzz/corpus/<target>/ and the reproducers in tests/data/fuzz/<name>/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(dirname "$here")"
build="${FUZZ_BUILD:-$src/build-fuzz}"
procs="${FUZZ_PROCS:-2}"
replay=0
if [ "${1:-}" = --replay ]; then
  replay=1
  shift
else
  seconds="${1:-60}"
  shift || true
fi
all=(fuzz_title_file fuzz_showtime fuzz_schedule fuzz_keys fuzz_xmltv)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

command -v clang++ >/dev/null || {
  echo "clang++ is missing: bash scripts/deps.sh --fuzz (Debian packages clang libclang-rt-14-dev)" >&2
  exit 2
}
if [ $replay = 1 ]; then
  # The whole program too, with warnings as errors: a second compiler's view of the code.
  cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKDL_FUZZ=ON -DKDL_TESTS=OFF \
    -DKDL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
else
  cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKDL_FUZZ=ON -DKDL_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
fi

# The title files are written and rewritten for every input: keep them in memory where we can.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Seeds into a corpus directory: the kept inputs and the sample files.
seed() {
  local target="$1" corpus="$2" name kept
  mkdir -p "$corpus"
  for kept in "$here/corpus/$target" "$src/tests/data/fuzz/${target#fuzz_}"; do
    if [ -d "$kept" ]; then
      cp -n "$kept"/* "$corpus"/ 2>/dev/null || true
    fi
  done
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
    fuzz_xmltv)
      # Flags (see XmltvFuzz.h): the listing as it is, compressed, and the map as --map options.
      for flags in '\000' '\001' '\002'; do
        { printf "$flags"; cat "$src/samples/CHANNELS"; printf '\0LISTING\0'; cat "$src/samples/listing.xml"; } \
          >"$corpus/seed-samples-$(printf "$flags" | od -An -tx1 | tr -d ' \n')"
      done ;;
  esac
}

if [ $replay = 1 ]; then
  # Each target once on every kept input, as libFuzzer replays files: a failing input ends its
  # target with a non-zero status and the finding.
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  status=0
  for target in "${targets[@]}"; do
    seed "$target" "$scratch/$target"
    inputs=("$scratch/$target"/*)
    locales=(UTF-8)
    [ "$target" = fuzz_keys ] && locales=(UTF-8 C)
    for locale in "${locales[@]}"; do
      log="$scratch/$target-$locale.log"
      if KDL_FUZZ_KEYS_LOCALE="$locale" "$build/fuzz/$target" -timeout=60 -rss_limit_mb=2048 \
        "${inputs[@]}" >"$log" 2>&1; then
        printf '%-16s %5d inputs replayed, all passed%s\n' "$target" "${#inputs[@]}" \
          "$([ "$target" = fuzz_keys ] && echo " ($locale locale)")"
      else
        echo "$target: an input failed (${#inputs[@]} inputs):" >&2
        { grep '^Running: ' "$log" | tail -n 1
          grep -E '^(FUZZ FINDING|==[0-9]+==ERROR|SUMMARY)' "$log" | head -n 5; } >&2
        status=1
      fi
    done
  done
  exit $status
fi

pids=()
for target in "${targets[@]}"; do
  seed "$target" "$build/corpus/$target"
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
