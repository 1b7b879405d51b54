#!/usr/bin/env bash
# A file rewritten by KDL survives a power cut in its new form: the rewritten CURRFIL is synced,
# renamed into place, and then its directory is synced, so the rename itself reaches the disk.
# Seen in the system calls of the real program (traced with strace) on real files.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

command -v strace >/dev/null ||
  e2e_fail "strace is needed to see KDL's system calls: install the Debian package strace"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
e2e_write_records "$E2E_DIR/CURRFIL" "ZORRO" " 5120800" "ALIEN" " 5130900" "MASH" ""

# KDL runs under strace. LeakSanitizer cannot look at a traced process, so it is left out here.
TRACE="$E2E_META/trace"
real_bin=$E2E_BIN
E2E_BIN="$E2E_META/traced-kdl"
cat >"$E2E_BIN" <<WRAPPER
#!/usr/bin/env bash
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0"
exec strace -f -y -qq -s 256 -o $(printf '%q' "$TRACE") \
  -e trace=rename,renameat,renameat2,fsync,fdatasync -- $(printf '%q' "$real_bin") "\$@"
WRAPPER
chmod +x "$E2E_BIN"

e2e_start
e2e_to_menu
e2e_keys Enter  # Use CURRENT TITLES file
e2e_wait_row 3 "CURRFIL"
e2e_keys Right Down  # MODIFY, Alphabetize file
e2e_wait_cell 13 28 "fg=4 bg=7"  # highlighted
e2e_keys Enter
e2e_wait_row 10 "CURRFIL alphabetized."
e2e_keys Space
e2e_wait_row 25 "$HINT"
e2e_keys Left Left Up Enter  # SETUP, Quit and return to DOS
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "KDL ended with status '$status', expected 0"

expected=$(printf 'ALIEN\r\n 5130900\r\nMASH\r\n\r\nZORRO\r\n 5120800\r\n')
[ "$(cat "$E2E_DIR/CURRFIL")" = "$expected" ] || e2e_fail "CURRFIL was not alphabetized"

# strace -y shows every descriptor with the path it stands for.
dir=$(cd "$E2E_DIR" && pwd -P)
if ! awk -v dir="$dir" '
  /rename/ && /"CURRFIL\.new"/ && /"CURRFIL"/ {
    if (!newSynced) { print "the rewritten file was renamed before it was synced"; bad = 1 }
    if (pending) { print "a second rename came before the directory was synced"; bad = 1 }
    renames++; pending = 1; newSynced = 0; next
  }
  /^[0-9]+ +f(data)?sync\(/ && index($0, "<" dir "/CURRFIL.new>)") && / = 0$/ { newSynced = 1; next }
  /^[0-9]+ +fsync\(/ && index($0, "<" dir ">)") && / = 0$/ { pending = 0 }
  END {
    if (renames == 0) { print "CURRFIL was never renamed into place"; bad = 1 }
    if (pending) { print "the directory was not synced after the rename"; bad = 1 }
    exit bad
  }' "$TRACE"; then
  echo "--- the system calls traced:" >&2
  cat "$TRACE" >&2
  e2e_fail "the rewrite of CURRFIL is not durable"
fi

echo "PASS: directory sync"
