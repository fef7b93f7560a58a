#!/bin/sh
# Runs the contact book's input-method tests on the X server it is given (DISPLAY), with the
# fcitx5 daemon and its pinyin engine on a session bus of their own and a settings folder
# of their own (pinyin as the only input method, so it is on from the first key). Where
# the daemon cannot start, the tests still run to say why they skip.
set -u
test_app="$1"
export BRISQUELL_SDL_SMOKE=1

run() { "$test_app" --gtest_filter='ImeXvfb.*'; }
skip() {
  BRISQUELL_IME_SKIP="$1" run
  exit $?
}

if [ "${2:-}" != "--on-bus" ]; then
  command -v fcitx5 >/dev/null || skip "fcitx5 is not installed (scripts/deps.sh installs it)"
  [ -f /usr/share/fcitx5/addon/pinyin.conf ] || skip "fcitx5's pinyin engine is not installed (fcitx5-pinyin)"
  command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus)"
  home=$(mktemp -d) || skip "no temporary folder for the input method's settings"
  mkdir -p "$home/.config/fcitx5"
  cat > "$home/.config/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=pinyin
Layout=

[GroupOrder]
0=Default
EOF
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    dbus-run-session -- sh "$0" "$test_app" --on-bus
  status=$?
  rm -rf "$home"
  exit $status
fi

# On the session bus: the daemon, and the tests once it answers. What passes on the bus is
# kept beside the daemon's log: a failure under load shows which call waited for which.
export SDL_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
dbus-monitor --session >"$HOME/bus.log" 2>&1 &
monitor=$!
fcitx5 -r --disable=all --enable=keyboard,pinyin,punctuation,dbus,dbusfrontend,classicui,xcb \
  >"$HOME/fcitx5.log" 2>&1 &
daemon=$!
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" 2>/dev/null | grep -q 'boolean true'
}
call() {
  dbus-send --session --print-reply --reply-timeout=60000 "$@" >/dev/null 2>&1
}
said() {
  echo "The input method daemon's log:" >&2
  cat "$HOME/fcitx5.log" >&2
  echo "What passed on its bus:" >&2
  grep -E '^(method|signal|error)' "$HOME/bus.log" >&2
}
# The daemon owns its names before it has loaded its addons, answers a call or two between
# them, and then loads its pinyin engine in one stretch, seconds long on a busy machine,
# answering nobody. The desktop library asks for its input context once, as the program
# starts, and waits a fraction of a second for the answer: without one it leaves the input
# method off for the whole process, and every key comes as plain text. So the tests start
# once the engine is loaded (asked for the engine's settings, the daemon loads it first)
# and the daemon answers on the connection the library talks to. Each is asked only once
# the daemon owns the names: a call before would have the bus start a second daemon.
ready=0
deadline=$(($(date +%s) + 120))
while [ "$(date +%s)" -lt $deadline ] && kill -0 "$daemon" 2>/dev/null; do
  if owned org.freedesktop.portal.Fcitx && owned org.fcitx.Fcitx5 &&
    call --dest=org.fcitx.Fcitx5 /controller org.fcitx.Fcitx.Controller1.GetConfig \
      string:fcitx://config/addon/pinyin &&
    call --dest=org.freedesktop.portal.Fcitx /org/freedesktop/portal/inputmethod org.freedesktop.DBus.Peer.Ping; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ $ready -eq 0 ]; then
  if ! kill -0 "$daemon" 2>/dev/null; then
    kill "$monitor" 2>/dev/null
    skip "the fcitx5 daemon did not start: $(tail -n 3 "$HOME/fcitx5.log" | tr '\n' ' ')"
  fi
  echo "The input method daemon runs but has not loaded its pinyin engine in two minutes." >&2
  status=1
else
  BRISQUELL_IME=fcitx5 run
  status=$?
fi
[ $status -ne 0 ] && said
kill "$daemon" "$monitor" 2>/dev/null
wait "$daemon" "$monitor" 2>/dev/null
exit $status
