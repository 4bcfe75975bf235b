#!/usr/bin/env bash
# A reader with an account logs in from the gender screen, headless against the demo
# server: the guide pages, "已有账号？登录", the demo account's phone number and
# password, then the five-tab frame on that account's shelf, with screenshots.
set -euo pipefail
server=$1 app=$2
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")" && pwd)/../lsan.supp:print_suppressions=0}
# The test binaries' quarantine and allocator options (tests/support/TestMain.cpp says
# why), before those given.
export ASAN_OPTIONS="quarantine_size_mb=64:allocator_release_to_os_interval_ms=-1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$server" --port 0 --data "$work/server" --port-file "$work/port" 2>"$work/server.log" &
pid=$!
# Waits while the server starts, however long a busy machine takes; only a hang (five
# minutes) ends the wait.
deadline=$((SECONDS + 300))
while [ $SECONDS -lt $deadline ]; do
  [ -s "$work/port" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the demo server did not start"; exit 1; }
  sleep 0.05
done
[ -s "$work/port" ] || { echo "the demo server wrote no port"; exit 1; }
url="http://127.0.0.1:$(cat "$work/port")"

cat > "$work/login.script" <<'SCRIPT'
swipe left
wait 1
swipe left
wait 1
swipe left
wait 1
expect 已有账号？登录
tap 已有账号？登录
wait 1
expect 已有账户登陆
tap-name login_account
type 13800138000
tap-name login_password
type reader123
shot login-filled
tap-name login_button
wait 2
expect 书架
expect 我的
expect-not 已有账户登陆
shot login-shelf
SCRIPT
out=$("$app" --data "$work/app" --server "$url" --network wifi --headless --script "$work/login.script" --shots "$work/shots")
echo "$out"
for shot in login-filled login-shelf; do
  [ -s "$work/shots/$shot.png" ] || { echo "the login left no $shot.png"; exit 1; }
done
# The password never reaches the server's log or the app's output.
! grep -q reader123 "$work/server.log" || { echo "the password was logged"; exit 1; }
! grep -q reader123 <<<"$out" || { echo "the app printed the password"; exit 1; }
echo "logged in from the gender screen"
