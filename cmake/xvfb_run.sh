#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb), DISPLAY naming it, and ends the server
# after it; the command's status is the script's. The server it starts never resets when
# its last client leaves (-noreset, added where the arguments do not name it), as a
# desktop's server with its window manager never does: a suite closes every connection
# between its tests, and the next test's connection met the reset and failed. The server
# takes the first free display itself and names it once it listens (-displayfd): a number
# chosen beforehand from the lock files was taken by another test started at the same
# moment, whose server then failed to start.
# Usage: xvfb_run.sh [SERVER ARGUMENTS...] -- COMMAND [ARGUMENTS...]
set -u
server_args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  server_args+=("$1")
  shift
done
if [ $# -lt 2 ]; then
  echo "usage: $0 [SERVER ARGUMENTS...] -- COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
shift

work=$(mktemp -d) || exit 1
server=""
finish() {
  if [ -n "$server" ]; then
    # Asked to end, the server takes its lock file and socket with it.
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The reading end opens once the server's end is open, and reads nothing but the end of
# the pipe where the server stops before it listens.
mkfifo "$work/display" || exit 1
case " ${server_args[*]} " in
  *" -noreset "*) ;;
  *) server_args=(-noreset "${server_args[@]}") ;;
esac
Xvfb -displayfd 3 "${server_args[@]}" 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
number=""
read -r number <"$work/display"
if [ -z "$number" ]; then
  echo "Xvfb did not start (${server_args[*]}):" >&2
  cat "$work/server.log" >&2
  exit 1
fi

DISPLAY=":$number" "$@"
status=$?
# Less the lines of the displays it passed over as taken, which every busy machine gives.
said=$(grep -v -e 'SocketCreateListener() failed' -e 'server already running' "$work/server.log")
if [ $status -ne 0 ] && [ -n "$said" ]; then
  echo "The X server's messages:" >&2
  echo "$said" >&2
fi
exit $status
