#!/usr/bin/env bash
# Delete title, run by another user, on a CURRFIL that is a symbolic link to a file elsewhere,
# owned by a third user and shared through its group: the link stays, the file it names is
# rewritten in its own directory, and it keeps its group and permissions, so the other members of
# the group can still read and write it. (The owner cannot be kept by a user who is not root:
# the file becomes the rewriting user's.) Switching users needs root and setpriv (Debian package
# util-linux): elsewhere the test is skipped with a message.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
USER_ID=4242   # runs KDL; a member of group 100
OTHER_ID=4343  # another member of group 100
OWNER_ID=65534

if ! command -v setpriv >/dev/null; then
  echo "FAIL: setpriv is needed (Debian package util-linux)" >&2
  exit 1
fi
if ! setpriv --reuid=$USER_ID --regid=$USER_ID --groups=100 true 2>"$E2E_META/setpriv.err"; then
  echo "SKIP: cannot run as another user here ($(cat "$E2E_META/setpriv.err")); run as root"
  exit 77
fi

# The program and the directories, open to the other user.
chmod 0755 "$E2E_META"
cp "$E2E_BIN" "$E2E_META/KDL"
chmod 0755 "$E2E_META/KDL"
printf '#!/bin/sh\nexec setpriv --reuid=%s --regid=%s --groups=100 %q "$@"\n' \
  $USER_ID $USER_ID "$E2E_META/KDL" >"$E2E_META/kdl-as-user"
chmod 0755 "$E2E_META/kdl-as-user"
chmod 0777 "$E2E_DIR"
mkdir "$E2E_DIR/shared"
chown $OWNER_ID:100 "$E2E_DIR/shared"
chmod 0775 "$E2E_DIR/shared"  # no setgid: a new file would get the user's own group
e2e_write_records "$E2E_DIR/shared/month" "PERRY MASON" " 5120800" "TWILIGHT ZONE" " 4121930"
chown $OWNER_ID:100 "$E2E_DIR/shared/month"
chmod 0660 "$E2E_DIR/shared/month"
ln -s shared/month "$E2E_DIR/CURRFIL"

E2E_BIN="$E2E_META/kdl-as-user" e2e_start
e2e_to_menu
e2e_keys Enter  # Use CURRENT TITLES file
e2e_wait_row 3 "CURRFIL"
e2e_keys Enter  # Locate title
e2e_wait_row 2 "SEARCHING"
e2e_wait_row 8 "Enter TITLE or other SEARCH TERM"
e2e_type "perry"
e2e_keys Enter
e2e_wait_row 11 "PERRY MASON"
e2e_keys Escape
e2e_wait_row 25 "$HINT"
e2e_keys Down Enter  # Delete title
e2e_wait_text "Title deleted."

[ -L "$E2E_DIR/CURRFIL" ] || e2e_fail "CURRFIL is no longer a symbolic link"
[ "$(readlink "$E2E_DIR/CURRFIL")" = shared/month ] || e2e_fail "the link points elsewhere now"
expected=$(printf 'TWILIGHT ZONE\r\n 4121930\r\n')
[ "$(cat "$E2E_DIR/shared/month")" = "$expected" ] || e2e_fail "the linked file was not rewritten: $(od -c "$E2E_DIR/shared/month" | head)"
looks=$(stat -c '%u:%g %a' "$E2E_DIR/shared/month")
[ "$looks" = "$USER_ID:100 660" ] || e2e_fail "the file is now $looks, expected $USER_ID:100 660"
[ ! -e "$E2E_DIR/shared/month.new" ] && [ ! -e "$E2E_DIR/CURRFIL.new" ] || e2e_fail "a new file was left behind"
setpriv --reuid=$OTHER_ID --regid=$OTHER_ID --groups=100 sh -c \
  'cat "$1" >/dev/null && test -w "$1"' sh "$E2E_DIR/shared/month" ||
  e2e_fail "another member of the group can no longer read and write the file"

e2e_keys Space
e2e_wait_row 25 "$HINT"
echo "PASS: owner"
