#!/usr/bin/env bash
# The setup program under Wine, silent as a fleet's administrator runs it, in a Wine prefix and on a
# display of its own: an older version installed, then upgraded in place with the user's
# larkspur.toml kept; the files, the Start menu shortcut, the "Apps & features" entry and the Run
# value as chosen, that value the very one larkspur.exe --autostart writes; the installed program,
# started from its shortcut with the driver in the system folder, types a tag as the settings in
# %APPDATA% say, and while it runs neither setup nor uninstaller touches anything; a bad /AUTOSTART
# is refused; the uninstaller leaves nothing of Larkspur behind but the settings.
# Usage: windows_setup_on_wine.sh <setup.exe> <older setup.exe> <version> <packed larkspur.exe>
#            <FTD2XX.dll> <typing_target.exe> <wine_probe.exe> <work folder>
set -euo pipefail

# A display of its own even inside scripts/with-wine.sh, so that it runs beside the other suites.
if [[ -z ${LARKSPUR_SETUP_DISPLAY:-} ]]; then
    LARKSPUR_SETUP_DISPLAY=1 exec bash "$(dirname "$0")/../platform/x11/with_xvfb.sh" bash "$0" "$@"
fi

setup=$(realpath "$1") older_setup=$(realpath "$2") version=$3 packed=$(realpath "$4")
library=$(realpath "$5") target=$(realpath "$6") probe=$(realpath "$7") work=$(realpath -m "$8")
tag=E0040150A1B2C3D4

rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/../app/win32/e2e/wine_session.sh"

pids=()
cleanup() {
    wineserver --kill 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work/prefix"
}
trap cleanup EXIT

# Nothing shared with the suites beside it: a prefix and a server of its own, for a registry and a
# profile that only the setup writes to. No menu entries for the host's desktop from the shortcut.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
started=$SECONDS
wineserver --persistent
wineboot --init >/dev/null 2>&1
echo "a new prefix in $((SECONDS - started)) s"

windows_folder() { wine cmd /c echo "%$1%" | tr -d '\r'; }
local_app_data=$(windows_folder LOCALAPPDATA)
app_data=$(windows_folder APPDATA)
install_dir="$local_app_data\\Programs\\Larkspur"
installed=$(winepath -u "$install_dir")
settings=$(winepath -u "$app_data\\Larkspur")
shortcut_path="$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Larkspur.lnk"
shortcut=$(winepath -u "$shortcut_path")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Larkspur'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# The data of value $2 in key $1, empty when there is none.
reg_value() {
    local line
    while IFS= read -r line; do
        if [[ $line =~ ^[[:space:]]+$2[[:space:]]+REG_[A-Z_]+[[:space:]]+(.*)$ ]]; then
            printf '%s' "${BASH_REMATCH[1]}"
            return 0
        fi
    done < <(wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r')
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# Runs a program, and leaves its exit code in $status.
run() {
    status=0
    wine "$@" || status=$?
}

echo "--- an older version, not started at login"
run "$older_setup" /S /AUTOSTART=0
((status == 0)) || fail "the older setup ended with $status"
[[ $(reg_value "$uninstall_key" DisplayVersion) == 0.9.0.0 ]] || fail "the older version is not registered"
[[ -z $(reg_value "$run_key" Larkspur) ]] || fail "/AUTOSTART=0 wrote a Run value"
mkdir -p "$settings"
log_file="$app_data\\Larkspur\\reads.csv"
cat >"$settings/larkspur.toml" <<TOML
[output]
template = "{id}<TAB>"
[reads]
once_per_presentation = true
[log]
file = '$log_file'
TOML
cp "$settings/larkspur.toml" "$work/settings-before.toml"

echo "--- the upgrade, silent, without /AUTOSTART: the program replaced, the settings and the choice kept"
run "$setup" /S
((status == 0)) || fail "the setup ended with $status"
cmp -s "$packed" "$installed/larkspur.exe" || fail "larkspur.exe in $installed is not the packed one"
for file in README.txt uninstall.exe; do
    [[ -f $installed/$file ]] || fail "no $file in $installed"
done
cmp -s "$work/settings-before.toml" "$settings/larkspur.toml" || fail "the upgrade changed larkspur.toml"
[[ -z $(reg_value "$run_key" Larkspur) ]] || fail "the upgrade started Larkspur at login, unasked"
[[ -f $shortcut ]] || fail "no Start menu shortcut at $shortcut_path"
# A shell link names its target in full.
[[ $(tr -d '\0' <"$shortcut") == *"$install_dir\\larkspur.exe"* ]] || fail "the shortcut does not name the installed program"

echo "--- the \"Apps & features\" entry"
size=$(du -k --apparent-size -c "$installed"/* | tail -n 1 | cut -f 1)
declare -A expected=(
    [DisplayName]=Larkspur
    [DisplayVersion]=$version
    [Publisher]=Larkspur
    [InstallLocation]=$install_dir
    [DisplayIcon]="\"$install_dir\\larkspur.exe\",0"
    [UninstallString]="\"$install_dir\\uninstall.exe\""
    [QuietUninstallString]="\"$install_dir\\uninstall.exe\" /S"
)
for name in "${!expected[@]}"; do
    value=$(reg_value "$uninstall_key" "$name")
    echo "$name = $value"
    [[ $value == "${expected[$name]}" ]] || fail "$name is '$value', not '${expected[$name]}'"
done
estimated=$(reg_value "$uninstall_key" EstimatedSize)
echo "EstimatedSize = $estimated (KiB; the files take $size)"
if ! [[ $estimated =~ ^0x[0-9a-f]+$ ]] || ((estimated < size - 4 || estimated > size + 4)); then
    fail "EstimatedSize $estimated is not the $size KiB the files take"
fi

echo "--- /AUTOSTART=1: the Run value larkspur.exe --autostart writes"
run "$setup" /S /AUTOSTART=1
((status == 0)) || fail "the setup with /AUTOSTART=1 ended with $status"
by_setup=$(reg_value "$run_key" Larkspur)
echo "Run value by the setup: $by_setup"
[[ $by_setup == "\"$install_dir\\larkspur.exe\"" ]] || fail "the Run value is not the quoted program"
for switch in off on; do
    wine "$installed/larkspur.exe" --autostart "$switch" &
    pid=$!
    wait_for 30 message-box || fail "no message box for --autostart $switch"
    wait_exit "$pid" 10 || fail "--autostart $switch did not end"
    by_program=$(reg_value "$run_key" Larkspur)
    if [[ $switch == off ]]; then
        [[ -z $by_program ]] || fail "--autostart off left the setup's value: '$by_program'"
    else
        [[ $by_program == "$by_setup" ]] || fail "--autostart on wrote '$by_program', the setup '$by_setup'"
    fi
done

echo "--- a bad /AUTOSTART is refused, with nothing changed"
run "$setup" /S /AUTOSTART=yes
((status == 2)) || fail "/AUTOSTART=yes ended with $status"
[[ $(reg_value "$run_key" Larkspur) == "$by_setup" ]] || fail "/AUTOSTART=yes changed the Run value"

echo "--- the installed program, from its shortcut, with the driver in the system folder"
cp "$library" "$WINEPREFIX/drive_c/windows/system32/FTD2XX.dll"
wine "$target" "$work/received.txt" &
target_pid=$!
pids+=("$target_pid")
control="$work/module.txt"
echo "TAG=" >"$control"
LARKSPUR_FTD2XX_CONTROL=$(winepath -w "$control") wine start /unix "$shortcut"
wait_for 30 bar || fail "no bar window from the shortcut"
wine "$probe" activate "Typing target" | tr -d '\r' >"$work/activated.txt"
grep -q "^foreground 1$" "$work/activated.txt" || fail "the typing target did not get the foreground"
echo "TAG=$tag" >"$control"
sleep 3
received=$(cat "$work/received.txt"; echo .)
received=${received%.}
[[ $received == "$tag"$'\t' ]] || fail "received $(od -An -c "$work/received.txt"), not the ID and a Tab once"
echo "typed once: $tag and a Tab, as %APPDATA%\\Larkspur\\larkspur.toml says"

echo "--- while it runs, setup and uninstaller change nothing"
before=$(stat -c %Y "$installed/larkspur.exe")
run "$setup" /S
((status == 2)) || fail "the setup went ahead while larkspur.exe runs (exit $status)"
# In place (_?=): otherwise the uninstaller runs from a copy and its own exit code is lost.
run "$installed/uninstall.exe" /S "_?=$install_dir"
((status == 2)) || fail "the uninstaller went ahead while larkspur.exe runs (exit $status)"
[[ $(stat -c %Y "$installed/larkspur.exe") == "$before" && -n $(reg_value "$run_key" Larkspur) ]] ||
    fail "something was changed while larkspur.exe runs"
wine "$probe" click-x
wait_for 10 stopped || fail "the X button did not end the installed larkspur.exe"
kill "$target_pid" 2>/dev/null || true

echo "--- the uninstaller leaves the settings and nothing else"
run "$installed/uninstall.exe" /S
((status == 0)) || fail "the uninstaller ended with $status"
# It works from a copy of itself in the temporary folder, which goes on after this one ends.
for _ in $(seq 100); do
    [[ -e $installed ]] || break
    sleep 0.2
done
[[ ! -e $installed ]] || fail "$installed is still there: $(ls "$installed")"
[[ ! -e $shortcut ]] || fail "the Start menu shortcut is still there"
! key_exists "$uninstall_key" || fail "the \"Apps & features\" entry is still there"
[[ -z $(reg_value "$run_key" Larkspur) ]] || fail "the Run value is still there"
cmp -s "$work/settings-before.toml" "$settings/larkspur.toml" || fail "the uninstaller changed larkspur.toml"
grep -q ",$tag,typed" "$settings/reads.csv" || fail "the read log is gone or lacks the read"
echo "left: $(cd "$settings" && echo *)"

echo "--- /D with a space; the uninstaller's window, with \"Also remove my settings\" ticked"
chosen='C:\Larkspur Station'
# As an administrator's batch file has it: /D last and unquoted, which wine's own quoting of an
# argument with a space would spoil.
run cmd /c "$(winepath -w "$setup") /S /AUTOSTART=0 /D=$chosen"
((status == 0)) || fail "the setup with /D ended with $status"
chosen_folder=$(winepath -u "$chosen")
[[ -f $chosen_folder/larkspur.exe ]] || fail "/D did not install into $chosen"
[[ $(reg_value "$uninstall_key" InstallLocation) == "$chosen" ]] || fail "the entry does not name $chosen"
cp "$settings/larkspur.toml" "$chosen_folder/larkspur.toml"
wine "$chosen_folder/uninstall.exe" &
wait_for 30 activate "Larkspur Uninstall" || fail "no uninstaller window"
wine "$probe" key alt+a
wine "$probe" key return
for _ in $(seq 100); do
    [[ -e $chosen_folder || -e $settings ]] || break
    sleep 0.2
done
[[ ! -e $settings ]] || fail "the settings are still there: $(ls "$settings")"
[[ ! -e $chosen_folder ]] || fail "$chosen is still there: $(ls "$chosen_folder")"
! key_exists "$uninstall_key" || fail "the \"Apps & features\" entry is still there"
echo "PASS ($((SECONDS - started)) s)"
