#!/usr/bin/env bash
# Tries the Windows installer under wine, inside the private test network against the Linux
# simulator: a silent install into a fresh wine prefix, the installed quarnel-cli.exe's scan and
# set, and the installed quarnel.exe on a virtual display with a picture of its main window.
#
#   scripts/windows-wine-tryout.sh SETUP_EXE SIMULATOR [SCREENSHOT_PNG]
#
# Wine makes its sockets in its server process, so everything that starts wine (wineboot, the
# installer, the programs) runs inside the harness's namespace, and the server is ended there.
# Exit status: 0 when every step worked, 77 when the private network or wine is missing here.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --inside ]; then
    [ $# -ge 2 ] || { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
    setup=$(realpath "$1") sim=$(realpath "$2") shot=${3:-}
    [ -z "$shot" ] || shot=$(realpath -m "$shot")
    work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-wine.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    fleet=$repo/tests/cli/data/config-fleet.json
    status=0
    "$repo/tests/netns/netns-run" --gui --timeout 30 \
        --gateway-cmd "$sim --fleet $fleet --log $work/sim.log" \
        -- "$0" --inside "$setup" "$work" "$shot" || status=$?
    [ "$status" -eq 0 ] || { echo "== simulator log"; tail -n 20 "$work/sim.log" 2>/dev/null || true; }
    exit "$status"
fi

# --- inside the private test network, on the virtual display
setup=$2 work=$3 shot=$4
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "windows-wine-tryout: wine64 is not installed"; exit 77; }
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No offer to fetch Mono or Gecko: the programs need neither, and the dialog would wait forever.
export WINEDLLOVERRIDES="mscoree,mshtml="
step() { echo "windows-wine-tryout: $*"; }
fail() { echo "windows-wine-tryout: FAILED: $*" >&2; exit 1; }
trap '"$wineserver" -k 2>/dev/null || true' EXIT

step "fresh wine prefix ($("$wine" --version))"
timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot"

step "silent install: $(basename "$setup") /S"
timeout 300 "$wine" "$setup" /S || fail "the installer ended with $?"
installed="$WINEPREFIX/drive_c/Program Files/Quarnel"
for file in quarnel.exe quarnel-cli.exe uninstall.exe qt.conf Qt6Core.dll Qt6Widgets.dll \
    libstdc++-6.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_da.qm; do
    [ -f "$installed/$file" ] || fail "the installer left no $file"
done
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quarnel"
[ -f "$start_menu/Quarnel.lnk" ] || fail "no Start-menu entry"
step "installed: $(cd "$installed" && find . -type f | wc -l) files, Start-menu entry there"

cli() { timeout 60 "$wine" "$installed/quarnel-cli.exe" "$@"; }
step "quarnel-cli.exe scan"
cli scan --wait 2000 --format csv >"$work/scan.csv" || fail "scan ended with $?"
cat "$work/scan.csv"
for mac in 02:51:00:00:01:01 02:51:00:00:01:02 02:51:00:00:02:01 02:51:00:00:02:02; do
    grep -qi "$mac" "$work/scan.csv" || fail "scan did not list $mac"
done
# Redirected output holds the bytes the program wrote: one CR LF a row, never CR CR LF (which a
# spreadsheet shows as a blank row after each gateway).
! grep -q $'\r\r' "$work/scan.csv" || fail "the CSV has CR CR LF line ends"
[ "$(grep -c $'\r$' "$work/scan.csv")" -eq "$(wc -l <"$work/scan.csv")" ] || fail "a CSV line does not end in CR LF"

# In a console the text goes out as UTF-16 (wine's console passes it on to this terminal as
# UTF-8); UTF-8 bytes written there would come out in the console's code page, garbled.
step "quarnel-cli.exe in wine's console"
printf '#!/bin/sh\nexec timeout 60 "%s" "%s" scan --adapter all --wait 2000\n' "$wine" "$installed/quarnel-cli.exe" \
    >"$work/console-scan.sh"
chmod +x "$work/console-scan.sh"
LANG=C.UTF-8 script -qec "$work/console-scan.sh" /dev/null </dev/null >"$work/console.txt" 2>&1 || true
tr -d '\r' <"$work/console.txt" | grep -v '^$' | head -n 4
grep -q "Netværkskort" "$work/console.txt" || fail "the console did not show \"Netværkskort\" as written"

step "quarnel-cli.exe set (v2, description and port, verified)"
cli set 02:51:00:00:02:01 --description "Lager nord" --port 7300 --verify --wait 1500 \
    || fail "set ended with $?"
cli scan --wait 2000 --format csv >"$work/scan2.csv" || fail "second scan ended with $?"
grep -i "02:51:00:00:02:01" "$work/scan2.csv" | grep -q "Lager nord" || fail "the new description is not listed"

# Wine has no firewall service: the verdict is shown, not judged.
firewall=0
cli firewall >"$work/firewall.txt" 2>&1 || firewall=$?
step "quarnel-cli.exe firewall (exit $firewall): $(tr '\r\n' '  ' <"$work/firewall.txt")"

step "installed quarnel.exe on the virtual display"
# The first visible window whose title matches $1, waited for up to $2 seconds; empty if none.
wait_window() {
    local found=""
    for _ in $(seq 1 "$2"); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [ -n "$found" ] && break
        sleep 1
    done
    echo "$found"
}
"$wine" "$installed/quarnel.exe" >"$work/quarnel.log" 2>&1 &
window=$(wait_window '^Quarnel' 60)
[ -n "$window" ] || fail "no Quarnel window appeared"
sleep 8 # the first search: three seconds of waiting for replies, then the list
picture() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"; }
if [ -n "$shot" ]; then
    mkdir -p "$(dirname "$shot")"
    picture "$window" "$shot"
    step "picture of the main window: $shot"
fi

# The v2 parameter dialog: a double click on the open v2 gateway's row, the list's second as it
# starts sorted by uptime (rows 19 pixels apart; no window frame on a display without a window
# manager). Should the order differ, the protected gateway asks for its password instead and the
# step fails.
row=2
xdotool mousemove --window "$window" 160 $((231 + (row - 1) * 19)) click --repeat 2 --delay 120 1
dialog=$(wait_window '^Sæt parametre for' 20)
[ -n "$dialog" ] || fail "the v2 parameter dialog did not open"
step "v2 parameter dialog open: $(xdotool getwindowname "$dialog")"
if [ -n "$shot" ]; then
    sleep 3 # drawn over the main window once it has been laid out
    xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"${shot%.png}-v2-dialog.png"
fi
# A crash must not block the next start: the lock dies with the process that held it.
step "quarnel.exe ended as by a crash (wineserver -k), then started again"
"$wineserver" -k 2>/dev/null || true
wait %1 2>/dev/null || true
"$wine" "$installed/quarnel.exe" >"$work/quarnel-again.log" 2>&1 &
window=$(wait_window '^Quarnel' 60)
[ -n "$window" ] || fail "no Quarnel window after the crash: $(tr '\r\n' '  ' <"$work/quarnel-again.log")"
# The message "Quarnel kører allerede, men svarer ikke" has the same title: the main window is
# the wide one.
width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
[ "${width:-0}" -ge 600 ] || fail "the second start showed a message ($width px wide), not the main window"
step "the main window is back: $(xdotool getwindowname "$window"), $width px wide"
kill %2 2>/dev/null || true
step "done"
