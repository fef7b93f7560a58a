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

# On the session bus: the daemon, and the tests once it answers.
export SDL_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
fcitx5 -r --disable=all --enable=keyboard,pinyin,punctuation,dbus,dbusfrontend,classicui,xcb \
  > "$HOME/fcitx5.log" 2>&1 &
daemon=$!
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" 2>/dev/null | grep -q 'boolean true'
}
# The daemon owns its names before it has loaded its addons, and a program that asks it
# for an input context then may wait longer than the desktop library allows: the library
# then leaves the input method off for the whole process. So the tests start once the
# daemon has answered a call of its own (asked only once it owns the name: a plain call
# before would have the bus start a second daemon).
ready=0
for _ in $(seq 100); do
  if ! kill -0 "$daemon" 2>/dev/null; then break; fi
  if owned org.freedesktop.portal.Fcitx && owned org.fcitx.Fcitx5 &&
    dbus-send --session --print-reply --reply-timeout=10000 --dest=org.fcitx.Fcitx5 /controller \
      org.fcitx.Fcitx.Controller1.CurrentInputMethod >/dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ $ready -eq 0 ]; then
  kill "$daemon" 2>/dev/null
  skip "the fcitx5 daemon did not start: $(tail -n 3 "$HOME/fcitx5.log" | tr '\n' ' ')"
fi
BRISQUELL_IME=fcitx5 run
status=$?
if [ $status -ne 0 ]; then
  echo "The input method daemon's last words:" >&2
  tail -n 20 "$HOME/fcitx5.log" >&2
fi
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
exit $status
