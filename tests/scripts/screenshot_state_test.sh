#!/bin/sh
# scripts/screenshot runs the program with a state folder of its own: a recovery journal left in the
# caller's state folder (by an earlier screenshot or by the user) must not reach the program, where
# it would stop the start behind the recovery question. The X server, the capture tools and the
# session are stand-ins here; the stand-in for xvfb-run reports the environment the session gets.
#
# screenshot_state_test.sh SOURCE_DIR PROGRAM
set -u
source_dir=$1
program=$2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# Journals left behind, in the caller's state folder and in the default one under HOME.
for state in "$tmp/state" "$tmp/home/.local/state"; do
    mkdir -p "$state/Voltaris"
    printf 'left by an earlier run\r\n' > "$state/Voltaris/Recovery.log"
done

mkdir "$tmp/bin"
for tool in import xdotool; do
    printf '#!/bin/sh\nexit 0\n' > "$tmp/bin/$tool"
done
cat > "$tmp/bin/xvfb-run" <<'FAKE'
#!/bin/sh
# The session would start here: report the state folder it would run with, and what that holds.
{
    echo "state=${XDG_STATE_HOME:-}"
    if [ -n "${XDG_STATE_HOME:-}" ] && [ -d "$XDG_STATE_HOME" ]; then echo "exists=yes"; else echo "exists=no"; fi
    if [ -e "${XDG_STATE_HOME:-$HOME/.local/state}/Voltaris/Recovery.log" ]; then echo "journal=yes"; else echo "journal=no"; fi
} > "$SCREENSHOT_TEST_REPORT"
FAKE
chmod +x "$tmp/bin/"*

HOME="$tmp/home" XDG_STATE_HOME="$tmp/state" PATH="$tmp/bin:$PATH" SCREENSHOT_TEST_REPORT="$tmp/report" \
    VOLTARIS_PROGRAM="$program" sh "$source_dir/scripts/screenshot" "$tmp/out.png" 1 >"$tmp/output" 2>&1 ||
    { cat "$tmp/output"; fail "scripts/screenshot failed"; }
[ -f "$tmp/report" ] || { cat "$tmp/output"; fail "the session was not started"; }
cat "$tmp/report"

state=$(sed -n 's/^state=//p' "$tmp/report")
[ -n "$state" ] || fail "the session runs with the caller's default state folder"
case "$state" in
"$tmp"/state* | "$tmp"/home*) fail "the session runs with the caller's state folder ($state)" ;;
esac
grep -qx 'exists=yes' "$tmp/report" || fail "the session's state folder does not exist"
grep -qx 'journal=no' "$tmp/report" || fail "the session sees a recovery journal"
[ ! -e "$state" ] || fail "the session's state folder is left behind ($state)"
for state in "$tmp/state" "$tmp/home/.local/state"; do
    [ -f "$state/Voltaris/Recovery.log" ] || fail "the caller's journal in $state was touched"
done
echo "PASS"
