#!/usr/bin/env bash
# Sets up, builds (optimised, no sanitizers) and starts the workstation against the demo server (the
# marking-server double) with the demo data of scripts/demo/, its scanner being the image-folder
# source on filled sheets of the demo examinees. Arguments go to the workstation.
#
# Everything private lives in $TESSAL_DEMO (default build/demo): the server's data and request log,
# the sheets, the program folder (TESSAL_HOME) and the scanner manager's settings.
#
# TESSAL_DEMO_LOGIN=<value>: logs a demo user in by its single-sign-on ticket instead of the login
# dialog; "template" opens the template maker (user MAKER) on the demo subject's template.
#
# TESSAL_DEMO_SHOT=<file.png>: runs without a display instead, under Xvfb (installed on demand): logs
# in as the demo user, saves a screenshot of the main window to the file and one of the scanner
# chooser beside it (<file>-scanner.png), scans the demo sheets on the exam-room screen (pictures
# <file>-run-end.png of the end-of-run dialog and <file>-room.png of the screen), pictures the
# recognition check screen with the first examinee of its batch (<file>-check.png) and the batch
# recognition panel after a walk over site 1001 (<file>-panel.png); then logs in again as BATCH, takes
# room 1 on the batch-room screen and scans the sheets there (<file>-batch-end.png of the end-of-run
# dialog, <file>-batch-room.png of the screen after it), opens the blank-sheet screen
# (<file>-blank.png) and ends the program.
#
# TESSAL_DEMO_SCREEN=<width>x<height>: the size of that X server's screen (default 1280x800, for
# which the run's clicks are placed; controls that move with the screen's width may be missed on
# another size, whose pictures still show the screens as they open).
#
# TESSAL_DEMO_LOGIN=homework: the scanner's folder holds the demo class's homework cards (both sides,
# scripts/demo/homework.txt) and the image type is .jpg; log in as TEACHER (exam 0) with the password
# demo2026 and the homework screen opens. With TESSAL_DEMO_SHOT the headless run types that login,
# pictures the screen (<file>), the question-set dialog (<file>-sets.png), the statistics of a scan
# run of set T15 (<file>-run-end.png), the screen with the first student's card and the failed list
# (<file>-homework.png), the score dialog over the first failed card (<file>-score.png) and the screen
# once that card is entered by hand for student 6 (<file>-by-hand.png); then "保存" saves the scanned
# students (<file>-saved.png with its message), and once their uploads are done the screen with its
# upload button (<file>-uploaded.png) and the upload statistics it opens (<file>-upload.png) are
# pictured.
#
# TESSAL_DEMO_LOGIN=site: logs in by single sign-on with the ticket of the demo user SITE
# (scripts/demo/server/users/SITE.ini) and opens the exam-site screen; with TESSAL_DEMO_SHOT the
# headless run types no login and pictures the site screen's run, its save and upload instead.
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
if [ ! -f "$stamp" ] || [ "$list" -nt "$stamp" ] || [ "$template" -nt "$stamp" ] || [ "$sheets" -nt "$stamp" ] ||
  [ ! -f "$demo/sheet-results.txt" ]; then
  rm -rf "$demo/sheets"
  # With the stored result texts of the sheets, for the recognition check screen.
  "$sheets" "$template" "$list" "$demo/sheets" --results "$demo/sheet-results.txt" >/dev/null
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
# The recognition check screen and the batch recognition panel show the demo examinees' stored
# pages: the rendered sheets filed in the picture folder as the examinees' card pages
# (<exam>/<subject>/dtk/A/B/K/<exam>-<subject>-K-<page><TYPE>, K the number padded to 12 digits),
# and their result texts as the server's stored ones.
for page in "$demo"/sheets/*_*.png; do
  name=$(basename "$page" .png)
  k=$(printf '%12s' "${name%_*}" | tr ' ' 0)
  mkdir -p "$demo/pic/2026/01/dtk/${k:0:4}/${k:4:4}/$k"
  cp "$page" "$demo/pic/2026/01/dtk/${k:0:4}/${k:4:4}/$k/2026-01-$k-${name##*_}.tif"
done
cp "$demo/sheet-results.txt" "$demo/server/checks/2026_01_results.txt"
ln -sfn "$root/res" "$home/res"
# Installation files of the program folder: the blank pages of the blank-paper command.
cp "$build/app/A4_150.jpg" "$build/app/A4_200.jpg" "$home/"
(
  umask 077
  sed -e "s|@PORT@|$port|" -e "s|@DEMO@|$demo|" "$root/scripts/demo/scan.ini" >"$home/scan.ini.new"
  mv "$home/scan.ini.new" "$home/scan.ini"
)
chmod 600 "$home/scan.ini"
# A ticket login: a one-time sso.ini with the ticket of users/<user>.ini, read and removed at start.
login_user=
case "${TESSAL_DEMO_LOGIN:-}" in
  "") ;;
  site)
    # The exam-site screen opens after a ticket login whose rights carry its mode; uploads on.
    login_user=SITE
    sso_extra=$'UPLOAD=1\n'
    # The stored pages of examinee 26010202 that the download from the server fetches.
    mkdir -p "$demo/server/files/pictures/2026_01_26010202"
    cp "$demo"/sheets/26010202_*.png "$demo/server/files/pictures/2026_01_26010202/"
    # Its scanner feeds the demo sheets and, among them, a sheet with nothing filled in (both
    # sides, the scan being two-sided), which fails for want of an examinee number and shows in
    # the error list.
    rm -rf "$demo/site-sheets"
    cp -r "$demo/sheets" "$demo/site-sheets"
    for n in 1 2; do cp "$demo/blank-cards/blank_$n.png" "$demo/site-sheets/26010199_$n.png"; done
    scan_folder=site-sheets
    ;;
  template)
    login_user=MAKER
    # The template's page images: the sheet's blank pages with their option boxes printed dark, as a
    # scan of the blank sheet shows them (PNG, read by content whatever the name). They come with the
    # login as the subject's files, as the template does: the login replaces the folder.
    rm -rf "$demo/maker-pages"
    "$sheets" "$template" <(echo blank) "$demo/maker-pages" --number-group NONE --box-grey 100 >/dev/null
    for n in 1 2; do cp "$demo/maker-pages/blank_$n.png" "$demo/server/files/2026_01/S01_$n.jpg"; done
    ;;
  homework)
    # A password login of the teacher (typed in by the headless run); the scanner feeds the demo
    # class's homework cards, rendered from the homework card template, and the cards are kept as
    # .jpg, the type the homework upload sends.
    rm -rf "$demo/homework-cards"
    "$sheets" "$root/tests/support/templates/kwzy.mb" "$root/scripts/demo/homework.txt" "$demo/homework-cards" \
      --number-group ZWH >/dev/null
    TESSAL_DEMO_SCAN=homework-cards
    sed -i -e 's|^TYPE=.*|TYPE=.jpg|' "$home/scan.ini"
    mkdir -p "$home/模板/课外作业"
    cp "$build/app/模板/课外作业/kwzy.mb" "$home/模板/课外作业/kwzy.mb"
    echo "run: log in as TEACHER with the password demo2026 for the homework screen"
    ;;
  *) echo "run: unknown TESSAL_DEMO_LOGIN value: $TESSAL_DEMO_LOGIN" >&2; exit 1 ;;
esac
if [ -n "$login_user" ]; then
  (
    umask 077
    printf '[SSO]\nID=%s\n%s' "$(sed -n 's/^ticket=//p' "$demo/server/users/$login_user.ini")" "${sso_extra:-}" >"$home/sso.ini"
  )
fi
cat >"$demo/dsm.ini" <<EOF
folder=$demo/${TESSAL_DEMO_SCAN:-${scan_folder:-sheets}}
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
Xvfb -displayfd 3 -screen 0 "${TESSAL_DEMO_SCREEN:-1280x800}x24" -nolisten tcp 3>"$demo/xvfb.display" >/dev/null 2>&1 &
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
# Types the login of user $1 and waits for the main window with its first screen laid out.
login_as() {
  local login
  login=$(timeout 60 xdotool search --sync --name '用户登录' | head -1)
  [ -n "$login" ] || { echo "run: no login dialog" >&2; exit 1; }
  sleep 1
  xdotool windowfocus --sync "$login"
  xdotool key --clearmodifiers Tab
  xdotool type --delay 20 "$1"
  xdotool key --clearmodifiers Tab
  xdotool type --delay 20 demo2026
  xdotool key --clearmodifiers Return
  for _ in $(seq 100); do
    xdotool search --name '用户登录' >/dev/null 2>&1 || break
    sleep 0.1
  done
  sleep 3
  kill -0 "$app" 2>/dev/null || { echo "run: the workstation ended before its main window was up" >&2; exit 1; }
  if xdotool search --name '用户登录' >/dev/null 2>&1; then
    import -window root "$shot"
    echo "run: the login of $1 failed; the screen is in $shot" >&2
    exit 1
  fi
}
if [ "${TESSAL_DEMO_LOGIN:-}" = template ]; then
  # The ticket logs in without a dialog, straight into the template maker on page 1; then a group of
  # the tree (S#1-5) is clicked, which draws its grid, and a rectangle drawn on the page opens
  # "设置信息点" (<file>-group.png, <file>-point.png).
  sleep 6
  import -window root "$shot"
  xdotool mousemove 73 209 sleep 0.3 click 1
  sleep 1
  import -window root "${shot%.png}-group.png"
  xdotool mousemove 306 256 sleep 0.3 mousedown 1 sleep 0.3 mousemove 343 287 sleep 0.3 mousemove 380 318 sleep 0.3 mouseup 1
  timeout 20 xdotool search --sync --onlyvisible --name '设置信息点' >/dev/null 2>&1 || true
  sleep 1
  import -window root "${shot%.png}-point.png"
  echo "run: screenshots in $shot, ${shot%.png}-group.png and ${shot%.png}-point.png"
  exit 0
fi
if [ "${TESSAL_DEMO_LOGIN:-}" = homework ]; then
  # The teacher's password login opens the homework screen on the teacher's set. Controls lie at their
  # layout places, in dialog units of 1.5 x 1.625 pixels, below the menu bar (23 pixels).
  login_as TEACHER
  import -window root "$shot"
  main=$(xdotool search --onlyvisible --pid "$app" | head -1)
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  # "切换套题", then a double click on the first set of the class (T15) in its list.
  xdotool mousemove 447 60 sleep 0.3 click 1
  sets=$(timeout 20 xdotool search --sync --onlyvisible --name '切换套题' | head -1)
  if [ -n "$sets" ]; then
    sleep 1
    import -window root "${shot%.png}-sets.png"
    xdotool mousemove --window "$sets" 60 74 sleep 0.3 click --repeat 2 --delay 100 1
    sleep 2
  fi
  # "扫描": the run's statistics box is pictured and closed, then the first student is clicked.
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool mousemove 519 60 sleep 0.3 click 1
  sleep 20
  import -window root "${shot%.png}-run-end.png"
  xdotool key --clearmodifiers Return
  sleep 1
  # The student list stands right of the card image, moved by the screen's extra width.
  xdotool mousemove 740 146 sleep 0.3 click 1
  sleep 2
  import -window root "${shot%.png}-homework.png"
  # The failed list's first card (seat 09, not in the class) is chosen and "处理选定" offers manual
  # entry; "是" opens the score dialog, which is pictured, takes seat 6 and is saved; the screen with
  # the card taken for student 6 (its back comes along) is pictured.
  xdotool mousemove 40 364 sleep 0.3 click 1
  sleep 1
  xdotool mousemove 84 317 sleep 0.3 click 1
  sleep 2
  xdotool key --clearmodifiers alt+y
  score=$(timeout 20 xdotool search --sync --onlyvisible --name '修改作业识别结果' | head -1)
  if [ -n "$score" ]; then
    sleep 1
    import -window root "${shot%.png}-score.png"
    # Dialog 212 in pixels: the seat edit and "保存".
    xdotool mousemove --window "$score" 741 24 sleep 0.3 click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 6
    xdotool mousemove --window "$score" 655 622 sleep 0.3 click 1
    sleep 3
  fi
  import -window root "${shot%.png}-by-hand.png"
  # "保存": Yes to its question and OK to its message; once the upload thread has sent the saved
  # students the screen with button 1121 is pictured, and the button opens the upload statistics.
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool mousemove 585 60 sleep 0.3 click 1
  sleep 2
  xdotool key --clearmodifiers Return
  sleep 2
  import -window root "${shot%.png}-saved.png"
  xdotool key --clearmodifiers Return
  # The thread's next pass comes within its 3 s pause.
  sleep 6
  import -window root "${shot%.png}-uploaded.png"
  xdotool mousemove 757 60 sleep 0.3 click 1
  timeout 20 xdotool search --sync --onlyvisible --name '作业卡上传情况' >/dev/null 2>&1 || true
  sleep 1
  import -window root "${shot%.png}-upload.png"
  echo "run: screenshots in $shot and ${shot%.png}-{sets,run-end,homework,score,by-hand,saved,uploaded,upload}.png"
  exit 0
fi
if [ "${TESSAL_DEMO_LOGIN:-}" = site ]; then
  # The ticket logs in without a dialog, straight into the exam-site screen.
  timeout 60 xdotool search --sync --onlyvisible --pid "$app" >/dev/null 2>&1 || true
  sleep 3
  import -window root "$shot"
  # The exam-site screen: "扫描-F2" scans the demo sheets into a new batch of site 1001; the summary
  # dialog 194 is pictured, "保存后暂停-F3" saves the examinees as upload tasks, and once the upload
  # thread has sent them the screen with its upload button is pictured; the button opens the upload
  # statistics dialog 204, which is pictured too.
  main=$(xdotool search --onlyvisible --pid "$app" | head -1)
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool mousemove 52 91 sleep 0.3 click 1
  if timeout 120 xdotool search --sync --onlyvisible --name '扫描识别考场确认' >/dev/null 2>&1; then
    sleep 1
    import -window root "${shot%.png}-run-end.png"
    xdotool key --clearmodifiers F3
    # The thread's next pass comes within its 3 s pause.
    sleep 6
    import -window root "${shot%.png}-site.png"
    xdotool mousemove 408 91 sleep 0.3 click 1
    timeout 20 xdotool search --sync --onlyvisible --name '考场图片上传统计' >/dev/null 2>&1 || true
    sleep 1
    import -window root "${shot%.png}-upload.png"
    echo "run: screenshots in $shot, ${shot%.png}-run-end.png, ${shot%.png}-site.png and ${shot%.png}-upload.png"
    exit 0
  fi
  import -window root "${shot%.png}-site.png"
  echo "run: the scan run did not end with its dialog; the screen is in ${shot%.png}-site.png" >&2
  exit 1
fi
login_as DEMO
import -window root "$shot"
# Then the scanner chooser (设置 > 选择扫描仪), which offers the image-folder source.
main=$(xdotool search --onlyvisible --pid "$app" | head -1)
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+e
sleep 0.5
# The popup's second item, 选择扫描仪 (the popup does not take the keyboard without a window manager).
xdotool mousemove 140 61 sleep 0.3 click 1
# The chooser shows at once and fills in the SANE devices as their listing ends.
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
# Waits for the end-of-run dialog titled $1, pictures it in $2 and closes it with the key $3; fails
# when the dialog does not come.
picture_run_end() {
  timeout 120 xdotool search --sync --onlyvisible --name "$1" >/dev/null 2>&1 || return 1
  sleep 1
  import -window root "$2"
  xdotool key --clearmodifiers "$3"
  sleep 1
}
if picture_run_end '批量扫描识别完成确认' "${shot%.png}-run-end.png" F8; then
  import -window root "${shot%.png}-room.png"
else
  import -window root "${shot%.png}-room.png"
  echo "run: the scan run did not end with its dialog; the screen is in ${shot%.png}-room.png" >&2
  exit 1
fi
# Then the review screens, opened from the menu bar. Their controls lie at their layout places, in
# dialog units of 1.5 x 1.625 pixels, below the menu bar (23 pixels). The recognition check screen
# (识别检查, Alt+C): "开始检查" lists the demo batch and shows the first examinee's page with its
# stored marks. The batch recognition panel (考生批量识别, Alt+M): "刷新" lists the one site's
# examinees, "识别全部" walks them. A step that misses leaves its picture showing where it was.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+c
sleep 2
xdotool mousemove 141 82 sleep 0.3 click 1
sleep 3
import -window root "${shot%.png}-check.png"
xdotool key --clearmodifiers alt+m
sleep 2
xdotool mousemove 508 54 sleep 0.3 click 1
sleep 2
xdotool mousemove 597 54 sleep 0.3 click 1
sleep 15
import -window root "${shot%.png}-panel.png"

# Then the other scanning screens, as user BATCH: the program ends and starts again.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
"$exe" "$@" &
app=$!
pids=("$app" "${pids[@]}")
login_as BATCH
main=$(xdotool search --onlyvisible --pid "$app" | head -1)
# The batch-room screen (试室批量扫描(&S) on the menu bar), room 1 taken with F3 ("选择试室"), then F2.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+s
sleep 2
xdotool key --clearmodifiers F3
if timeout 20 xdotool search --sync --onlyvisible --name '^选择试室$' >/dev/null 2>&1; then
  sleep 0.5
  # The room edit shows 0: its text is replaced by the room number.
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 1
  xdotool key --clearmodifiers Return
  sleep 1
fi
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers F2
picture_run_end '^批量扫描完成确认$' "${shot%.png}-batch-end.png" Escape ||
  echo "run: the batch-room run did not end with its dialog" >&2
import -window root "${shot%.png}-batch-room.png"
# The blank-sheet screen (空白卷扫描(&B)), with its subject and page types.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+b
sleep 2
import -window root "${shot%.png}-blank.png"
echo "run: screenshots in $shot and ${shot%.png}-{scanner,run-end,room,check,panel,batch-end,batch-room,blank}.png"
