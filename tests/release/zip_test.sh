#!/bin/sh
# The portable zip: it holds one folder with the program, README.txt and LICENSE.txt;
# the program is hardened, carries its icon at every size, and started from the unpacked
# folder under Wine it plays a run.
NAME=zip
. tests/release/common.sh

folder=yaoheng-$VERSION
expected="$folder/yaoheng.exe
$folder/README.txt
$folder/LICENSE.txt"
check "the zip lists the program, README.txt and LICENSE.txt" \
  test "$(unzip -Z1 "$zip_file")" = "$expected"
check "the zip unpacks" unzip -q "$zip_file" -d "$work/unpacked"
program=$work/unpacked/$folder/yaoheng.exe
# Zero, not the link time (nor the commit's time, which the linker would take from
# SOURCE_DATE_EPOCH): a tree built at another commit links the same bytes.
check "the program's header carries no time stamp" \
  sh -c "x86_64-w64-mingw32-objdump -p '$program' | grep -qx 'Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970'"
check "the program is stripped" sh -c "! x86_64-w64-mingw32-objdump -h '$program' | grep -q debug_info"
# The stack protector's and _FORTIFY_SOURCE's checks are libssp's, linked in: their
# messages are in the program, and no compiler runtime DLL is imported.
check "the program carries the stack protector's check" \
  sh -c "strings '$program' | grep -qF '*** stack smashing detected ***'"
check "the program carries _FORTIFY_SOURCE's checks" \
  sh -c "strings '$program' | grep -qF '*** buffer overflow detected ***'"
check "the program imports no compiler runtime DLL" \
  sh -c "x86_64-w64-mingw32-objdump -p '$program' | grep 'DLL Name:' >'$work/imports' && ! grep -iE 'ssp|gcc|stdc|pthread' '$work/imports'"
check "the program carries its icon at every size" carries_icon "$program"
check "README.txt says what it is in Chinese and English, and names the licence" \
  sh -c "grep -q '人品' '$work/unpacked/$folder/README.txt' && grep -q 'Type a name' '$work/unpacked/$folder/README.txt' && grep -q 'MIT' '$work/unpacked/$folder/README.txt'"
check "LICENSE.txt is the MIT licence" grep -q 'MIT License' "$work/unpacked/$folder/LICENSE.txt"
# Unpacked elsewhere and started from there: a name typed through the clipboard, so the
# Chinese text takes the program's code page 936 path.
use_wine_prefix "$root/build/dist-test/wineprefix-zip"
check "the unpacked program plays a run for 曜衡 under Wine" play_run --wine "$WINEPREFIX" "$program" 曜衡
finish
