#!/usr/bin/env bash
# Sets up, builds (optimised, no sanitizers) and starts the workstation against the demo server (the
# marking-server double) with the demo data of scripts/demo/, its scanner being the image-folder
# source on filled sheets of the demo examinees. Arguments go to the workstation.
#
# Everything private lives in $TESSAL_DEMO (default build/demo): the server's data and request log,
# the sheets, the program folder (TESSAL_HOME) and the scanner manager's settings.
#
# TESSAL_DEMO_SHOT=<file.png>: runs without a display instead, under Xvfb (installed on demand): logs
# in as the demo user, saves a screenshot of the main window to the file and one of the scanner
# chooser beside it (<file>-scanner.png), scans the demo sheets on the exam-room screen (pictures
# <file>-run-end.png of the end-of-run dialog and <file>-room.png of the screen) and ends the program.
#
# TESSAL_DEMO_LOGIN=site: logs in by single sign-on with the ticket of the demo user SITE
# (scripts/demo/server/users/SITE.ini) and opens the exam-site screen; with TESSAL_DEMO_SHOT the
# headless run types no login and pictures the site screen's run instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shot=${TESSAL_DEMO_SHOT:-}
if [ -n "$shot" ]; then
  bash "$root/scripts/setup.sh" --headless-run
else
  bash "$root/scripts/setup.sh"
fi

build=${TESSAL_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAL_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TESSAL_JOBS:-$(nproc)}"

exe="$build/app/tessal"
server="$build/tests/peers/server/tessal_demo_server"
sheets="$build/tests/support/tessal_sheets"
template="$root/tests/support/templates/sheet3_200.mb"
demo=${TESSAL_DEMO:-$build/demo}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)

# The server's data is copied afresh each run: a password changed in the last run is forgotten.
rm -rf "$demo/server"
cp -r "$root/scripts/demo/server" "$demo/server"
cp "$template" "$demo/server/files/2026_01/S01.mb"

# The sheets are rendered again only when their list, the template or the tool changed.
list="$root/scripts/demo/examinees.txt"
stamp="$demo/sheets.done"
if [ ! -f "$stamp" ] || [ "$list" -nt "$stamp" ] || [ "$template" -nt "$stamp" ] || [ "$sheets" -nt "$stamp" ]; then
  rm -rf "$demo/sheets"
  "$sheets" "$template" "$list" "$demo/sheets" >/dev/null
  # A blank-card set: the pages of the sheet with nothing filled in, for the blank-sheet screen.
  rm -rf "$demo/blank-cards"
  "$sheets" "$template" <(echo blank) "$demo/blank-cards" --number-group NONE >/dev/null
  touch "$stamp"
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# The program folder: layouts from the source tree's res/, settings of scripts/demo/scan.ini pointing
# at the double. The settings are written afresh each run (the port changes, and a setting changed in
# the last run is forgotten); scan.ini may hold a database password, so only its owner reads it.
home="$demo/home"
# The picture folder starts empty each run, as the server's data does: images of a run before
# (error images of a room the server has forgotten) would show up again in the room's lists.
rm -rf "$demo/pic"
mkdir -p "$home" "$demo/pic"
ln -sfn "$root/res" "$home/res"
# Installation files of the program folder: the blank pages of the blank-paper command.
cp "$build/app/A4_150.jpg" "$build/app/A4_200.jpg" "$home/"
(
  umask 077
  sed -e "s|@PORT@|$port|" -e "s|@DEMO@|$demo|" "$root/scripts/demo/scan.ini" >"$home/scan.ini.new"
  mv "$home/scan.ini.new" "$home/scan.ini"
)
chmod 600 "$home/scan.ini"
# The single sign-on hand-over file, read once and removed by the program.
case "${TESSAL_DEMO_LOGIN:-}" in
  "") sso_user= ;;
  site) sso_user=SITE ;;
  *) echo "run: TESSAL_DEMO_LOGIN is empty or site" >&2; exit 1 ;;
esac
if [ -n "$sso_user" ]; then
  ticket=$(sed -n 's/^ticket=//p' "$root/scripts/demo/server/users/$sso_user.ini")
  (
    umask 077
    printf '[SSO]\nID=%s\nUPLOAD=1\n' "$ticket" >"$home/sso.ini"
  )
fi
cat >"$demo/dsm.ini" <<EOF
folder=$demo/${TESSAL_DEMO_SCAN:-sheets}
default=图片文件夹
EOF

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap cleanup EXIT

"$server" "$demo/server" "$port" "$demo/requests.log" &
pids+=($!)
for _ in $(seq 50); do
  (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "${pids[0]}" 2>/dev/null || { echo "run: the demo server did not start" >&2; exit 1; }
  sleep 0.1
done
echo "run: demo server on 127.0.0.1:$port; log in as DEMO with the password demo2026"

export TESSAL_HOME="$home" TESSAL_DSM_CONFIG="$demo/dsm.ini"
if [ -z "$shot" ]; then
  status=0
  "$exe" "$@" || status=$?
  exit "$status"
fi

# Headless: a private X server, the login typed in, a screenshot once the main window is up.
# Xvfb picks a free display number and writes it to the file.
rm -f "$demo/xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$demo/xvfb.display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$demo/xvfb.display" ] && break
  sleep 0.1
done
DISPLAY=:$(head -1 "$demo/xvfb.display")
export DISPLAY
"$exe" "$@" &
app=$!
pids=("$app" "${pids[@]}")
if [ -z "$sso_user" ]; then
  login=$(timeout 60 xdotool search --sync --name '用户登录' | head -1)
  [ -n "$login" ] || { echo "run: no login dialog" >&2; exit 1; }
  sleep 1
  xdotool windowfocus --sync "$login"
  xdotool key --clearmodifiers Tab
  xdotool type --delay 20 DEMO
  xdotool key --clearmodifiers Tab
  xdotool type --delay 20 demo2026
  xdotool key --clearmodifiers Return
  for _ in $(seq 100); do
    xdotool search --name '用户登录' >/dev/null 2>&1 || break
    sleep 0.1
  done
  sleep 2
  kill -0 "$app" 2>/dev/null || { echo "run: the workstation ended before its main window was up" >&2; exit 1; }
else
  timeout 60 xdotool search --sync --onlyvisible --pid "$app" >/dev/null 2>&1 || true
  sleep 3
fi
import -window root "$shot"
if xdotool search --name '用户登录' >/dev/null 2>&1; then
  echo "run: the demo login failed; the screen is in $shot" >&2
  exit 1
fi
if [ -n "$sso_user" ]; then
  # The exam-site screen: "扫描-F2" scans the demo sheets into a new batch of site 1001; the summary
  # dialog 194 is pictured, "返回扫描-F8" closes it and the screen is pictured.
  main=$(xdotool search --onlyvisible --pid "$app" | head -1)
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool mousemove 52 91 sleep 0.3 click 1
  if timeout 120 xdotool search --sync --onlyvisible --name '扫描识别考场确认' >/dev/null 2>&1; then
    sleep 1
    import -window root "${shot%.png}-run-end.png"
    xdotool key --clearmodifiers F8
    sleep 1
    import -window root "${shot%.png}-site.png"
    echo "run: screenshots in $shot, ${shot%.png}-run-end.png and ${shot%.png}-site.png"
    exit 0
  fi
  import -window root "${shot%.png}-site.png"
  echo "run: the scan run did not end with its dialog; the screen is in ${shot%.png}-site.png" >&2
  exit 1
fi
# Then the scanner chooser (设置 > 选择扫描仪), which offers the image-folder source.
main=$(xdotool search --onlyvisible --pid "$app" | head -1)
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+e
sleep 0.5
# The popup's second item, 选择扫描仪 (the popup does not take the keyboard without a window manager).
xdotool mousemove 140 61 sleep 0.3 click 1
# The chooser lists the SANE devices first, which can take some seconds.
timeout 30 xdotool search --sync --onlyvisible --name '扫描仪' >/dev/null 2>&1 || true
sleep 0.5
import -window root "${shot%.png}-scanner.png"
xdotool key --clearmodifiers Escape
sleep 0.5
# Then a scan run on the exam-room screen (the start screen of the demo user): F2 scans the demo
# sheets, the first sheet loads its room; the end-of-run dialog is pictured, then "返回扫描-F8" closes it
# and the screen with its rows is pictured.
xdotool windowfocus --sync "$main" 2>/dev/null || true
# The button "扫描-F2" of the maximised screen, at the top left of the main window.
xdotool mousemove 52 91 sleep 0.3 click 1
if timeout 120 xdotool search --sync --onlyvisible --name '批量扫描识别完成确认' >/dev/null 2>&1; then
  sleep 1
  import -window root "${shot%.png}-run-end.png"
  xdotool key --clearmodifiers F8
  sleep 1
  import -window root "${shot%.png}-room.png"
  echo "run: screenshots in $shot, ${shot%.png}-scanner.png, ${shot%.png}-run-end.png and ${shot%.png}-room.png"
else
  import -window root "${shot%.png}-room.png"
  echo "run: the scan run did not end with its dialog; the screen is in ${shot%.png}-room.png" >&2
  exit 1
fi
