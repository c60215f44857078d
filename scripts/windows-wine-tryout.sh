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
    # Two links: the fleet behind the first, two more gateways behind the second.
    "$repo/tests/netns/netns-run" --gui --timeout 30 --adapters 2 --wait-sockets 2 \
        --gateway-cmd "$sim --address \$QUARNEL_GW_IP1 --fleet $fleet --log $work/sim.log & exec $sim --address \$QUARNEL_GW_IP2 --v1 1 --v2 1 --pt44 0 --rq13 0" \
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
fail() {
    echo "windows-wine-tryout: FAILED: $*" >&2
    if [ -s "${seen:-}" ]; then
        echo "== what the windows showed last (title, role, name, value)" >&2
        cut -f2-5 "$seen" | grep -v $'\t\t$' | tail -n +12 | head -n 150 >&2
    fi
    exit 1
}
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
# Wine's console wraps at its width and moves its cursor with escape sequences: both are taken
# out before the text is read.
tr -d '\r\n' <"$work/console.txt" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' >"$work/console-text.txt"
head -c 300 "$work/console-text.txt"; echo
grep -q "Netværkskort" "$work/console-text.txt" || fail "the console did not show \"Netværkskort\" as written"
grep -q "Hoveddør" "$work/console-text.txt" || fail "the console did not show the description \"Hoveddør\" as written"

# Each gateway is listed with the adapter it answered on: the fleet on the first link, the
# generated pair on the second.
step "quarnel-cli.exe scan --adapter all, two links"
cli scan --adapter all --wait 2000 --format csv >"$work/all.csv" || fail "scan --adapter all ended with $?"
tr -d '\r' <"$work/all.csv"
# The adapter is the last column; the fleet lives in 192.0.2.x, the second link's generated
# gateways in 10.x.
first=$(grep ',192\.0\.2\.' "$work/all.csv" | tr -d '\r' | awk -F, '{print $NF}' | sort -u)
second=$(grep ',10\.' "$work/all.csv" | tr -d '\r' | awk -F, '{print $NF}' | sort -u)
[ -n "$first" ] || fail "scan --adapter all did not list the fleet"
[ -n "$second" ] || fail "scan --adapter all did not list the second link's gateways"
[ "$(echo "$first" | wc -l)" -eq 1 ] && [ "$(echo "$second" | wc -l)" -eq 1 ] && [ "$second" != "$first" ] \
    || fail "the links' gateways are not told apart (first link: $first; second: $(echo $second))"
step "the fleet answered on $first, the second link's gateways on $second"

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
# What the program tells a screen reader about its visible windows, rewritten twice a second:
# "title<TAB>role<TAB>name<TAB>value[<TAB>focused]" a line. The checks below read the screen from it.
seen=$work/seen.txt
export QUARNEL_ACCESSIBLE_LOG
QUARNEL_ACCESSIBLE_LOG=$("$wine" winepath -w "$seen" 2>/dev/null | tr -d '\r')
# Waits up to $2 seconds for a line of the log that matches the regular expression $1.
wait_seen() {
    for _ in $(seq 1 "$2"); do
        grep -qP -- "$1" "$seen" 2>/dev/null && return 0
        sleep 1
    done
    return 1
}
# Waits up to $2 seconds until no line matches $1.
wait_gone() {
    for _ in $(seq 1 "$2"); do
        grep -qP -- "$1" "$seen" 2>/dev/null || return 0
        sleep 1
    done
    return 1
}
# The simulator's log: a change reached the gateway when it applied it.
applied() { grep '"applied"' "$work/sim.log" | grep -i "\"gateway\":\"$1\"" | grep -q -- "$2"; }
# Wine draws line-edit text only with FreeType.
quarnel() { "$wine" "$installed/quarnel.exe" -platform windows:fontengine=freetype "$@"; }
type_text() { xdotool type --delay 60 "$1"; }
# Gives window $1 the keyboard, then tabs through it until the log's line $2 (a field with the
# focus) is seen: keys go where a user's would, not into a field picked by pixels.
focus_on() {
    xdotool windowfocus "$1" 2>/dev/null || true
    for _ in $(seq 1 12); do
        sleep 0.7
        grep -qP -- "$2" "$seen" && return 0
        xdotool key Tab
    done
    fail "the field never got the focus: $(grep -P 'focused$' "$seen" | cut -f1-3 | tr '\t' ' ')"
}

quarnel >"$work/quarnel.log" 2>&1 &
window=$(wait_window '^Quarnel' 60)
[ -n "$window" ] || fail "no Quarnel window appeared"
# The PC's own values in "Denne PC", read as a screen reader reads them.
wait_seen $'\tEditableText\tIP adresse\t192\\.0\\.2\\.1(\t|$)' 30 || fail "the IP address field does not show 192.0.2.1"
wait_seen $'\tEditableText\tNetmaske\t255\\.255\\.255\\.0(\t|$)' 5 || fail "the netmask field does not show 255.255.255.0"
grep -qP $'\tEditableText\tPC navn\t\\S' "$seen" || fail "the PC name field is empty"
step "Denne PC: $(grep -P $'\tEditableText\t(PC navn|IP adresse|Netmaske)\t' "$seen" | cut -f3,4 | tr '\t\n' '= ' )"
for mac in 02:51:00:00:01:01 02:51:00:00:01:02 02:51:00:00:02:01 02:51:00:00:02:02; do
    wait_seen "(?i)$mac" 15 || fail "the list does not show $mac"
done
step "the list shows the simulator's four gateways"

# A second start while the first runs asks the first to come forward, and ends at once.
windows_before=$(xdotool search --onlyvisible --name '^Quarnel' 2>/dev/null | wc -l)
second=0
timeout 30 "$wine" "$installed/quarnel.exe" -platform windows:fontengine=freetype >"$work/second.log" 2>&1 || second=$?
[ "$second" -eq 0 ] || fail "a second start ended with $second: $(tr '\r\n' '  ' <"$work/second.log")"
sleep 2
[ "$(xdotool search --onlyvisible --name '^Quarnel' 2>/dev/null | wc -l)" -eq "$windows_before" ] \
    || fail "a second start left a second window: $(grep -P $'^Quarnel' "$seen" | cut -f1 | sort -u | tr '\n' ' ')"
step "a second start handed over to the first and ended"
if [ -n "$shot" ]; then
    mkdir -p "$(dirname "$shot")"
    picture() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"; }
    picture "$window" "$shot"
    step "picture of the main window: $shot"
fi

# A row of the list, opened by a double click: rows 19 pixels apart below the header, no window
# frame on a display without a window manager. Which row is which is read from the list itself.
row_of() {
    grep -P $'^[^\t]*\t(Cell|ListItem)\t' "$seen" | cut -f3,4 | grep -n -i "$1" | head -n1 | cut -d: -f1
}
open_row() {
    local row=$1
    xdotool mousemove --window "$window" 160 $((231 + (row - 1) * 19)) click --repeat 2 --delay 120 1
}
columns=$(grep -cP $'^[^\t]*\tColumnHeader\t' "$seen" || true)
step "the list has ${columns:-?} columns: $(grep -P $'^[^\t]*\tColumnHeader\t' "$seen" | cut -f3 | tr '\n' '|')"
cell_row() { # the list row that shows $1
    local cell
    cell=$(row_of "$1")
    [ -n "$cell" ] && [ "${columns:-0}" -gt 0 ] || return 1
    echo $(((cell - 1) / columns + 1))
}

# v2: the open gateway's dialog shows its values; a new description typed there reaches it.
v2row=$(cell_row 02:51:00:00:02:01) || fail "no list row shows 02:51:00:00:02:01"
open_row "$v2row"
dialog=$(wait_window '^Sæt parametre for' 20)
[ -n "$dialog" ] || fail "the v2 parameter dialog did not open"
wait_seen $'^Sæt parametre for[^\t]*\tEditableText\t[^\t]*\tLager nord(\t|$)' 15 \
    || fail "the v2 dialog does not show the description \"Lager nord\""
step "v2 dialog shows: $(grep -P $'^Sæt parametre for[^\t]*\tEditableText\t' "$seen" | cut -f3,4 | head -n 6 | tr '\t\n' '= ')"
if [ -n "$shot" ]; then
    sleep 1
    xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"${shot%.png}-v2-dialog.png"
fi
focus_on "$dialog" $'^Sæt parametre for[^\t]*\tEditableText\t[^\t]*\tLager nord\tfocused$'
xdotool key ctrl+a
type_text "Lager syd"
xdotool key Return
wait_gone '^Sæt parametre for' 20 || fail "the v2 dialog did not close on Enter"
applied 02:51:00:00:02:01 '"description":"Lager syd"' || fail "the simulator did not apply the v2 dialog's description"
step "v2 dialog: \"Lager syd\" saved, and the gateway applied it"

# v1: the protected gateway asks for its password, then its parameter dialog saves a change.
wait_seen "(?i)02:51:00:00:01:02" 15 || fail "the list lost 02:51:00:00:01:02"
v1row=$(cell_row 02:51:00:00:01:02) || fail "no list row shows 02:51:00:00:01:02"
open_row "$v1row"
login=$(wait_window '^Log-in' 20)
[ -n "$login" ] || fail "the v1 log-in dialog did not open"
focus_on "$login" $'^Log-in\tEditableText\t.*\tfocused$'
type_text "v1-Hemmelig"
xdotool key Return
params=$(wait_window '^Sæt parametre for RQ58 v1' 20)
[ -n "$params" ] || fail "the v1 parameter dialog did not open after the log-in"
wait_seen $'^Sæt parametre for RQ58 v1\tEditableText\t[^\t]*\tKælder(\t|$)' 15 \
    || fail "the v1 dialog does not show the description \"Kælder\""
step "v1 dialog shows: $(grep -P $'^Sæt parametre for RQ58 v1\tEditableText\t' "$seen" | cut -f3,4 | head -n 6 | tr '\t\n' '= ')"
focus_on "$params" $'^Sæt parametre for RQ58 v1\tEditableText\t[^\t]*\tKælder\tfocused$'
xdotool key ctrl+a
type_text "Bagdor"
xdotool key Return
wait_gone '^Sæt parametre for RQ58 v1' 20 || fail "the v1 dialog did not close on Enter"
applied 02:51:00:00:01:02 '"description":"Bagdor"' || fail "the simulator did not apply the v1 dialog's description"
step "v1 dialog: \"Bagdor\" saved, and the gateway applied it"

# The list to PDF through the menu, into the folder the dialog offers.
pdf="$WINEPREFIX/drive_c/users/$(id -un)/gateways.pdf"
rm -f "$pdf"
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key alt+f
sleep 1
xdotool key p
save=$(wait_window 'Gem som PDF' 20)
[ -n "$save" ] || fail "\"Gem som PDF\" opened no file dialog"
sleep 2
xdotool key Return
for _ in $(seq 1 20); do [ -s "$pdf" ] && break; sleep 1; done
[ -s "$pdf" ] || fail "no PDF was written to $pdf"
pdftotext "$pdf" "$work/list.txt"
for mac in 02:51:00:00:01:01 02:51:00:00:02:01; do
    grep -qi "$mac" "$work/list.txt" || fail "the PDF does not list $mac"
done
step "the PDF lists the gateways ($(wc -w <"$work/list.txt") words)"

# A crash must not block the next start: the lock dies with the process that held it.
step "quarnel.exe ended as by a crash (wineserver -k), then started again"
"$wineserver" -k 2>/dev/null || true
wait %1 2>/dev/null || true
quarnel >"$work/quarnel-again.log" 2>&1 &
window=$(wait_window '^Quarnel' 60)
[ -n "$window" ] || fail "no Quarnel window after the crash: $(tr '\r\n' '  ' <"$work/quarnel-again.log")"
# The message "Quarnel kører allerede, men svarer ikke" has the same title: the main window is
# the one with the list.
wait_seen $'^Quarnel[^\t]*\t[^\t]*\tGateways' 30 \
    || fail "the second start showed no main window: $(cut -f1-4 "$seen" | head -n 3 | tr '\t\n' '  ')"
step "the main window is back"
"$wineserver" -k 2>/dev/null || true
wait %2 2>/dev/null || true

# Installing again keeps the user's settings; uninstalling removes what the installer put there.
settings='HKCU\Software\Halmor Quarnel\Quarnel'
"$wine" reg add "$settings" /v TryoutMark /d kept /f >/dev/null 2>&1 || fail "reg add"
step "installing over the installed program: $(basename "$setup") /S"
timeout 300 "$wine" "$setup" /S || fail "the second install ended with $?"
"$wine" reg query "$settings" /v TryoutMark 2>/dev/null | grep -q kept || fail "installing again lost the user's settings"
[ -f "$installed/quarnel.exe" ] || fail "installing again left no quarnel.exe"
step "the settings are kept"
step "uninstall.exe /S"
timeout 120 "$wine" "$installed/uninstall.exe" /S || fail "the uninstaller ended with $?"
for _ in $(seq 1 60); do [ -e "$installed" ] || break; sleep 1; done
[ ! -e "$installed" ] || fail "the program folder is still there: $(cd "$installed" && find . | head)"
[ ! -e "$start_menu" ] || fail "the Start-menu entry is still there"
! "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnel' >/dev/null 2>&1 \
    || fail "the uninstall entry is still in the registry"
step "uninstalled: program folder, Start-menu entry and uninstall entry gone (wine keeps no firewall rules to check)"
step "done"
