#!/usr/bin/env bash
# The X tests' server wrapper (cmake/xvfb_run.sh): the command's status is the wrapper's,
# a server that does not start fails the test without running it, every server is told
# never to reset once, several started at once each listen on a display of their own, and
# none is left behind.
set -uo pipefail
wrapper="$1/cmake/xvfb_run.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The command: it writes what it saw (its display and that display's server, which listens
# already) into FILE and ends with STATUS; given a COUNT, it first waits until COUNT such
# files stand beside FILE, so that the servers of that many commands stand at once.
cat > "$work/probe.sh" <<'PROBE'
file="$1" status="$2" count="${3:-0}"
n=${DISPLAY#:}
test -S "/tmp/.X11-unix/X$n" || exit 9
for stat in /proc/[0-9]*/stat; do
  read -r pid comm state parent rest 2>/dev/null < "$stat" || continue
  [ "$comm" = "(Xvfb)" ] && [ "$parent" = "$PPID" ] && server=$pid
done
echo "$DISPLAY ${server:?no server beside the command} $(tr '\0' ' ' < "/proc/$server/cmdline")" > "$file.part"
mv "$file.part" "$file"
# A generous deadline: the copy that never came fails the test by itself.
deadline=$(($(date +%s) + 120))
while [ "$(date +%s)" -lt "$deadline" ]; do
  [ "$(find "$(dirname "$file")" -name "$(basename "${file%.*}").*" ! -name '*.part' | wc -l)" -ge "$count" ] &&
    exit "$status"
  sleep 0.1
done
exit 8
PROBE

# The command's status is the wrapper's.
for status in 0 1 3; do
  bash "$wrapper" -nolisten tcp -- sh "$work/probe.sh" "$work/display.$status" "$status"
  got=$?
  [ "$got" -eq "$status" ] || fail "the command ended with $status, the wrapper with $got"
done

# Never reset when its last client leaves (a suite's next test met the reset on a busy
# machine), whatever a test's own arguments are, the flag given once.
i=0
for args in "-nolisten tcp" "-screen 0 640x480x24 -nolisten tcp" "-noreset -screen 0 640x480x24"; do
  i=$((i + 1))
  # shellcheck disable=SC2086
  bash "$wrapper" $args -- sh "$work/probe.sh" "$work/display.args$i" 0 || fail "no server for $args"
  read -r _ _ cmdline < "$work/display.args$i"
  [ "$(grep -o -- ' -noreset ' <<<" $cmdline " | wc -l)" -eq 1 ] || fail "given $args, the server ran as: $cmdline"
done

# Refused arguments: no server, and the command never runs as though it had one.
if bash "$wrapper" -no-such-option -- sh -c ': > "$0"' "$work/ran" 2> "$work/refused.log"; then
  fail "a server that did not start passed"
fi
[ ! -e "$work/ran" ] || fail "the command ran without a server"
grep -q "Xvfb did not start" "$work/refused.log" || fail "no word of the server: $(cat "$work/refused.log")"

# Eight started at once and standing together: each on a display of its own. (Started at
# once, a later one on a busy machine took the display of one that had ended already.)
pids=()
for i in 1 2 3 4 5 6 7 8; do
  bash "$wrapper" -nolisten tcp -- sh "$work/probe.sh" "$work/many.$i" 0 8 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=$((failed + 1))
done
[ "$failed" -eq 0 ] || fail "$failed of eight started at once failed"
displays=$(cut -d' ' -f1 "$work"/many.* | sort -u | wc -l)
[ "$displays" -eq 8 ] || fail "eight servers shared $displays displays: $(cat "$work"/many.* | tr '\n' ' ')"

# Each server ended with its command.
for f in "$work"/display.* "$work"/many.*; do
  read -r display pid _ < "$f"
  if grep -qx Xvfb "/proc/$pid/comm" 2>/dev/null; then
    fail "the server of $display was left running"
  fi
done
echo "ok"
