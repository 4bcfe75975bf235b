#!/usr/bin/env bash
# The two programs together: the demo server starts on a free loopback port and the
# app draws its first screen against it; the demo tour runs headless against it (a
# new reader registers, deciphering the server's envelopes with the shared pass
# phrase) and leaves its screenshots; the launch never waits for a server that hangs
# or is not there; and a script that expects what is not there fails naming its line.
# With a fourth argument "tablet" it walks only the tour, on a tablet. With
# TOUR_TOKEN_FORM set (a --token-form of the demo server: dotted, base64, ...) it walks
# only the tour, against a server whose login tokens have that form; with
# TOUR_ROTATE_TOKEN_FORM set too, a server that hands out a token of that other form
# with every profile answer and retires the old one at once; with TOUR_LARGE_IDS=1,
# only the tour, against a server whose ids are past 2^62. The app looks over each
# shot of the tour whole: a view cut off or covered fails it.
set -euo pipefail
server=$1 app=$2 listener=$3 device=${4:-phone}
token_form=${TOUR_TOKEN_FORM:-}
rotate_form=${TOUR_ROTATE_TOKEN_FORM:-}
large_ids=${TOUR_LARGE_IDS:-}
# A flagged server walks only the tour.
only_tour=$token_form$large_ids
here=$(cd "$(dirname "$0")" && pwd)
tour="$here/../../resources/demo/tour.script"
# The app draws text: fontconfig's caches live until exit (known, suppressed).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../lsan.supp:print_suppressions=0}
# The test binaries' quarantine and allocator options (tests/support/TestMain.cpp says
# why), before those given.
export ASAN_OPTIONS="quarantine_size_mb=64:allocator_release_to_os_interval_ms=-1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
work=$(mktemp -d)
lpid=
trap 'kill "$pid" $lpid 2>/dev/null || true; wait "$pid" $lpid 2>/dev/null || true; rm -rf "$work"' EXIT
# The server keeps the tour's clock, which the tour's waits move ahead of the wall's.
"$server" --port 0 --data "$work/server" --port-file "$work/port" --clock-file "$work/clock" \
  ${token_form:+--token-form "$token_form"} \
  ${rotate_form:+--rotate-token-form "$rotate_form"} ${large_ids:+--large-ids} &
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

if [ "$device" = phone ] && [ -z "$only_tour" ]; then
  out=$("$app" --data "$work/app" --server "$url" --network wifi --headless)
  echo "$out"
  grep -q "drew its first screen" <<<"$out"
fi

# The demo tour, headless on a fresh data root, with its screenshots.
out=$("$app" --data "$work/tour" --server "$url" --network wifi --headless --device "$device" --script "$tour" \
  --shots "$work/shots" --clock-file "$work/clock")
echo "$out"
# Every shot the tour takes is there and listed (matched in the shell: a grep for each
# of the tour's 132 shots was a process each, in five tours).
for shot in $(awk '$1 == "shot" { print $2 }' "$tour"); do
  [ -s "$work/shots/$shot.png" ] || { echo "the tour left no $shot.png"; exit 1; }
  [[ $out == *"$work/shots/$shot.png"* ]] || { echo "the app did not list $shot.png"; exit 1; }
done
# PNG signature and the device's pixels in the header: the phone's 750 x 1334, the
# tablet's 1536 x 2048. The shelf tab's shot, whatever its number in the tour.
shelf=$(ls "$work"/shots/*-shelf-tab.png | head -n 1)
[ "$(head -c 8 "$shelf" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "the shelf tab shot is no PNG"; exit 1; }
size=$(od -An -tu1 -j16 -N8 "$shelf" | tr -s ' ' | sed 's/^ //')
if [ -n "$only_tour" ]; then
  echo "ok"
  exit 0
fi
if [ "$device" = tablet ]; then
  [ "$size" = "0 0 6 0 0 0 8 0" ] || { echo "the shelf tab shot is not 1536 x 2048"; exit 1; }
  echo "ok"
  exit 0
fi
[ "$size" = "0 0 2 238 0 0 5 54" ] || { echo "the shelf tab shot is not 750 x 1334"; exit 1; }

# The launch never waits for the server. A listener that accepts and never answers:
# a launch without a stored reader sends nothing at all; with the tour's reader the
# shelf shows from what is stored while the launch's requests hang; the same with no
# server at all.
"$listener" "$work/silent.port" "$work/silent.log" &
lpid=$!
deadline=$((SECONDS + 300))
while [ $SECONDS -lt $deadline ]; do
  [ -s "$work/silent.port" ] && break
  kill -0 "$lpid" 2>/dev/null || { echo "the silent listener did not start"; exit 1; }
  sleep 0.05
done
silent="http://127.0.0.1:$(cat "$work/silent.port")"
out=$("$app" --data "$work/fresh" --server "$silent" --network wifi --headless)
grep -q "drew its first screen" <<<"$out" || { echo "no first screen against a silent server"; exit 1; }
[ ! -s "$work/silent.log" ] || { echo "a launch without a reader sent a request"; exit 1; }
printf 'expect 书架\nshot first\n' > "$work/first.script"
for target in "$silent" "http://127.0.0.1:1"; do
  "$app" --data "$work/tour" --server "$target" --network wifi --headless --script "$work/first.script" \
    --shots "$work/first-shots" >/dev/null || { echo "no shelf against $target"; exit 1; }
  [ -s "$work/first-shots/first.png" ] || { echo "no first screen against $target"; exit 1; }
  rm -f "$work/first-shots/first.png"
done

# A failing expect makes the app exit non-zero, naming the line.
# (The tour's reader is stored now, so the app opens on the tab frame.)
printf '# a failing script\nexpect 书架\n\nexpect 不存在的文字\n' > "$work/fail.script"
status=0
err=$("$app" --data "$work/tour" --server "$url" --headless --script "$work/fail.script" --shots "$work/shots" 2>&1 >/dev/null) || status=$?
echo "$err"
[ "$status" -ne 0 ] || { echo "a failing script exited 0"; exit 1; }
grep -q "fail.script:4: expect 不存在的文字" <<<"$err" || { echo "the failure did not name line 4"; exit 1; }

# Without --shots the screenshots go to DATA/shots.
printf 'shot default-place\n' > "$work/shot.script"
"$app" --data "$work/app2" --server "$url" --headless --script "$work/shot.script" >/dev/null
[ -s "$work/app2/shots/default-place.png" ] || { echo "no screenshots in DATA/shots"; exit 1; }

# Unknown flags, missing and bad values are refused with the usage text.
for args in "--open-sesame" "--data" "--device watch" "--network 5g" "--headless extra" "--script="; do
  status=0
  # shellcheck disable=SC2086
  err=$("$app" --data "$work/app" $args 2>&1) || status=$?
  [ "$status" -eq 2 ] || { echo "folvane $args exited $status, not 2"; exit 1; }
  grep -q "usage: folvane" <<<"$err" || { echo "folvane $args gave no usage"; exit 1; }
done
"$app" --help | grep -q -- "--script FILE"
echo "ok"
