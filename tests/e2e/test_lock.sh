#!/usr/bin/env bash
# One KDL per directory: a second KDL started while the first runs is refused with one line on
# standard error and exit status 4, and never touches the terminal; once the first has quit, or
# has been killed with SIGKILL, the next one starts. A KDL.LCK planted as a symbolic link keeps
# KDL and the import from starting, instead of letting them run without the lock.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

e2e_write_records "$E2E_DIR/CURRFIL" "TWILIGHT ZONE" " 5121930"

# second_start NAME: KDL in a second pane (a session of its own on the same server), in the same
# directory; its standard error and exit status go to E2E_META/NAME.err and NAME.status.
second_start() {
  local name=$1
  rm -f "$E2E_META/$name.err" "$E2E_META/$name.status"
  e2e_tmux new-session -d -s "$name" -x 80 -y 25 \
    "$(printf 'cd %q && %q 2>%q; echo $? >%q; exec sleep 3600' "$E2E_DIR" "$E2E_BIN" \
      "$E2E_META/$name.err" "$E2E_META/$name.status")" || e2e_fail "tmux could not start $name"
}
second_capture() { e2e_tmux capture-pane -p -t "$1"; }
second_has_text() { second_capture "$1" | grep -qF -- "$2"; }
second_pid() {
  local shell_pid
  shell_pid=$(e2e_tmux display-message -p -t "$1" '#{pane_pid}') || return 1
  pgrep -P "$shell_pid" -x "$(basename "$E2E_BIN")" | head -1
}
# expect_refused NAME HOLDER_PID
expect_refused() {
  e2e_wait "$1 to end" test -s "$E2E_META/$1.status"
  local status err
  status=$(cat "$E2E_META/$1.status")
  err=$(cat "$E2E_META/$1.err")
  [ "$status" = 4 ] || e2e_fail "$1: exit status $status, expected 4 (stderr: $err)"
  [ "$err" = "KDL is already running in this directory (process $2)." ] ||
    e2e_fail "$1: standard error was '$err'"
  second_has_text "$1" "T E L E M I N D E R" && e2e_fail "$1: the refused KDL drew its screen"
  return 0
}

echo "--- a second KDL while the first runs: refused"
e2e_start
e2e_to_menu
first=$(e2e_pid)
[ -n "$first" ] || e2e_fail "no process id for the first KDL"
[ "$(cat "$E2E_DIR/KDL.LCK")" = "$first" ] || e2e_fail "KDL.LCK holds '$(cat "$E2E_DIR/KDL.LCK")', not $first"
second_start refused
expect_refused refused "$first"
# The first one is undisturbed: its menu is still there and it quits as usual.
e2e_expect_row 25 "$(e2e_layout 4 "Use arrow keys to move between and within menus; press 'Return' to select.")"

echo "--- after the first quits: accepted"
e2e_keys Up Enter  # Up from the first item of SETUP wraps to Quit
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "Quit ended with status $status"
[ -f "$E2E_DIR/KDL.LCK" ] || e2e_fail "KDL.LCK was removed"
second_start after_quit
e2e_wait "the KDL started after a Quit to show its screen" second_has_text after_quit "T E L E M I N D E R"
[ ! -s "$E2E_META/after_quit.status" ] || e2e_fail "the KDL started after a Quit ended: $(cat "$E2E_META/after_quit.err")"

echo "--- after the holder is killed with SIGKILL: accepted"
holder=$(second_pid after_quit)
[ -n "$holder" ] || e2e_fail "no process id for the KDL started after the Quit"
second_start refused_again
expect_refused refused_again "$holder"
kill -KILL "$holder"
e2e_wait "the killed KDL to end" test -s "$E2E_META/after_quit.status"
e2e_start
e2e_to_menu
[ "$(cat "$E2E_DIR/KDL.LCK")" = "$(e2e_pid)" ] || e2e_fail "KDL.LCK does not name the new holder"

echo "--- a KDL.LCK planted as a link to nowhere: refused, not run without the lock"
e2e_keys Up Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "Quit ended with status $status"
rm "$E2E_DIR/KDL.LCK"
ln -s "$E2E_META/elsewhere" "$E2E_DIR/KDL.LCK"
planted="KDL: KDL.LCK is a symbolic link, so this directory cannot be locked against a second KDL; remove it, and KDL makes a new one."
second_start planted
e2e_wait "the KDL started beside a planted link to end" test -s "$E2E_META/planted.status"
[ "$(cat "$E2E_META/planted.status")" = 4 ] ||
  e2e_fail "planted link: exit status $(cat "$E2E_META/planted.status"), expected 4"
[ "$(cat "$E2E_META/planted.err")" = "$planted" ] ||
  e2e_fail "planted link: standard error was '$(cat "$E2E_META/planted.err")'"
second_has_text planted "T E L E M I N D E R" && e2e_fail "planted link: KDL drew its screen"
[ -L "$E2E_DIR/KDL.LCK" ] && [ ! -e "$E2E_META/elsewhere" ] ||
  e2e_fail "planted link: the link was changed or followed"
# The import refuses as well, and writes nothing.
cp "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before"
cat >"$E2E_DIR/listing.xml" <<'XML'
<tv><channel id="c5"><display-name>5</display-name></channel>
<programme start="20261205193000 +0000" channel="c5"><title>Twilight Zone</title></programme></tv>
XML
(cd "$E2E_DIR" && "$E2E_BIN" import-xmltv --tz=UTC --month=2026-12 --title="TWILIGHT ZONE" \
  listing.xml >"$E2E_META/import.out" 2>"$E2E_META/import.err")
status=$?
[ "$status" = 4 ] || e2e_fail "import beside a planted link: status $status, expected 4 ($(cat "$E2E_META/import.err"))"
[ "$(cat "$E2E_META/import.err")" = "KDL import-xmltv: ${planted#KDL: } Nothing was written." ] ||
  e2e_fail "import beside a planted link: standard error was '$(cat "$E2E_META/import.err")'"
cmp -s "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before" || e2e_fail "import beside a planted link wrote CURRFIL"
# Once the link is gone, KDL makes its lock file again.
rm "$E2E_DIR/KDL.LCK"
e2e_start
e2e_to_menu
[ "$(cat "$E2E_DIR/KDL.LCK")" = "$(e2e_pid)" ] || e2e_fail "KDL.LCK was not made again"

echo "PASS: lock"
