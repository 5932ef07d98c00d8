#!/bin/sh
# The installer in a fresh Wine prefix: a silent install puts the program, the shortcut
# and the entry in the list of installed programs in place; the installed program plays
# a run; a silent uninstall leaves nothing of it behind. Installed into folders given with
# /D, the uninstaller also removes the folders the install made, and only those.
NAME=installer
# It starts Wine's tools and the installers itself, so it runs whole with the address
# layout every Wine process needs (cmake/wine-prefix.sh says why).
[ -n "${YAOHENG_FIXED_LAYOUT:-}" ] ||
  YAOHENG_FIXED_LAYOUT=1 exec cmake/wine-prefix.sh layout sh "$0" "$@"
. tests/release/common.sh

use_wine_prefix "$work/wineprefix"
# Installing needs no display.
unset DISPLAY WAYLAND_DISPLAY
check "a fresh prefix starts" start_wine_prefix
# The Windows paths as this prefix names them, turned into Unix paths.
unix_path() { winepath -u "$(wine cmd /c echo "$1" | tr -d '\r')" | sed 's:/$::'; }
app_dir=$(unix_path '%LOCALAPPDATA%')/Programs/yaoheng
shortcut=$(unix_path '%APPDATA%')/Microsoft/Windows/Start\ Menu/Programs/曜衡匣.lnk
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\yaoheng'
# The key's values as text: `reg export` writes UTF-16.
read_key() {
  rm -f "$work/key.reg"
  wine reg export "$key" "$(winepath -w "$work/key.reg")" >/dev/null 2>&1 &&
    iconv -f UTF-16LE -t UTF-8 "$work/key.reg" | tr -d '\r'
}
has_value() { read_key | grep -qxF "$1"; }
before=$work/files-before
(cd "$WINEPREFIX/drive_c" && find . | sort) >"$before"

check "the installer carries the program's icon at every size" carries_icon "$setup_file"
check "the installer's version record gives 1.0.0.0" \
  sh -c "strings -el '$setup_file' | grep -A1 -x 'ProductVersion' | grep -qx '$VERSION.0'"
check "the silent install ends with status 0" sh -c "wine '$setup_file' /S && wineserver --wait"
for file in yaoheng.exe uninstall.exe LICENSE.txt README.txt; do
  check "$file is installed" test -f "$app_dir/$file"
done
check "the uninstaller carries the program's icon at every size" carries_icon "$app_dir/uninstall.exe"
check "the installed program is the release's" \
  sh -c "unzip -p '$zip_file' yaoheng-$VERSION/yaoheng.exe | cmp - '$app_dir/yaoheng.exe'"
check "the Start-menu shortcut is there" test -f "$shortcut"
check "the shortcut starts the installed program" \
  sh -c "strings -el '$shortcut' | grep -qi 'AppData.Local.Programs.yaoheng.yaoheng.exe'"
windows_dir=$(winepath -w "$app_dir")
escaped_dir=$(printf '%s' "$windows_dir" | sed 's/\\/\\\\/g')
while IFS= read -r value; do
  check "the uninstall entry holds $value" has_value "$value"
done <<VALUES
"DisplayName"="曜衡匣"
"DisplayVersion"="$VERSION"
"Publisher"="$PUBLISHER"
"DisplayIcon"="$escaped_dir\\\\yaoheng.exe,0"
"InstallLocation"="$escaped_dir"
"UninstallString"="\\"$escaped_dir\\\\uninstall.exe\\""
VALUES
size=$(read_key | sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)$/\1/p')
installed_kib=$(find "$app_dir" -type f -printf '%s\n' | awk '{ sum += $1 } END { print int(sum / 1024) }')
check "the uninstall entry gives the installed size, $installed_kib KiB" \
  test "$((0x${size:-0} - installed_kib))" -ge -1 -a "$((0x${size:-0} - installed_kib))" -le 1

check "the installed program plays a run for abc" play_run --wine "$WINEPREFIX" "$app_dir/yaoheng.exe" abc

# The uninstaller copies itself to the temporary folder and runs from there; the prefix
# is quiet once it has finished.
check "the silent uninstall ends with status 0" \
  sh -c "wine '$app_dir/uninstall.exe' /S && wineserver --wait"
check "the program's folder is gone" test ! -e "$app_dir"
check "the shortcut is gone" test ! -e "$shortcut"
check "the uninstall entry is gone" sh -c "! wine reg query '$key'"
(cd "$WINEPREFIX/drive_c" && find . | sort) >"$work/files-after"
check "no file of the program is left in the prefix" \
  sh -c "comm -13 '$before' '$work/files-after' | grep -v '^./users/[^/]*/Temp/~nsu[^/]*.tmp$' | grep . && exit 1 || exit 0"

# /D as a person gives it, spaces and Chinese unquoted: the installer takes the rest of
# its command line, which cmd passes on as it is. Each case, folders under C:\ written
# with /: the folder, one above it that is there before the install (none: the install
# makes all), the folder the uninstall must remove, the one it must keep.
drive=$WINEPREFIX/drive_c
setup_windows=$(winepath -w "$setup_file")
while IFS='|' read -r folder existing removed kept; do
  rm -rf "${drive:?}/${existing:-$removed}"
  [ -z "$existing" ] || mkdir -p "$drive/$existing"
  windows_folder="C:\\$(printf '%s' "$folder" | tr / '\\')"
  check "a silent install into $windows_folder ends with status 0" \
    sh -c 'wine cmd /c "$1 /S /D=$2" && wineserver --wait' - "$setup_windows" "$windows_folder"
  check "$windows_folder holds the program" test -f "$drive/$folder/yaoheng.exe"
  check "the uninstall from $windows_folder ends with status 0" \
    sh -c "wine '$drive/$folder/uninstall.exe' /S && wineserver --wait"
  check "the uninstall removes C:/$removed, which the install made" test ! -e "$drive/$removed"
  [ -z "$kept" ] || check "the uninstall keeps C:/$kept, which was there before" test -d "$drive/$kept"
  check "the uninstall entry is gone after the install into $windows_folder" \
    sh -c "! wine reg query '$key'"
  rm -rf "${drive:?}/${existing:-$removed}"
done <<'FOLDERS'
其他 目录/曜衡||其他 目录|
已有 目录/新 目录/曜衡|已有 目录|已有 目录/新 目录|已有 目录
FOLDERS
finish
