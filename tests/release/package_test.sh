#!/bin/sh
# The Debian package: lintian finds no error or warning and nothing is overridden, the
# AppStream data and the desktop entry are valid and a software centre's catalog takes
# them, the program is hardened, the control data says what the package needs and, as
# root, apt installs it with its dependencies, the installed program plays a run and a
# purge leaves no file.
NAME=package
. tests/release/common.sh

dpkg-deb -x "$deb_file" "$work/contents"
field() { dpkg-deb -f "$deb_file" "$1"; }

# Every tag lintian finds is printed, overridden ones too; errors and warnings fail.
check "lintian reports no error or warning" \
  lintian --fail-on error,warning --pedantic --info --show-overrides "$deb_file"
sed -n 's/^\([EWIPXO]: .*\)/    \1/p' "$work/last-check.log"
check "the package overrides no lintian tag" \
  sh -c "! dpkg-deb -c '$deb_file' | grep -q lintian/overrides"
metainfo=$work/contents/usr/share/metainfo/$APPSTREAM_ID.metainfo.xml
entry=$work/contents/usr/share/applications/yaoheng.desktop
# With the network: any address the data gives must be reachable.
check "the AppStream data is valid" appstreamcli validate --pedantic "$metainfo"
check "the desktop entry is valid" desktop-file-validate "$entry"
# A software centre's catalog, as a distribution makes it: the component must survive
# with its icon (without one in the theme it is dropped).
check "appstreamcli compose takes the component with its icons" \
  appstreamcli compose --origin=yaoheng --result-root="$work/compose" "$work/contents"
catalog=$work/compose/usr/share/swcatalog
check "the catalog holds the component" \
  sh -c "zcat '$catalog/xml/yaoheng.xml.gz' | grep -q '<id>$APPSTREAM_ID</id>'"
for size in 48x48 64x64 128x128; do
  check "the catalog has the $size icon" test -s "$catalog/icons/yaoheng/$size/$APPSTREAM_ID.png"
done
for size in 16 22 24 32 48 64 72 96 128 256; do
  check "the theme's $size-pixel icon is $size x $size" \
    sh -c "file '$work/contents/usr/share/icons/hicolor/${size}x$size/apps/yaoheng.png' | grep -q 'PNG image data, $size x $size,'"
done
check "the theme has the icon as SVG" \
  sh -c "file '$work/contents/usr/share/icons/hicolor/scalable/apps/yaoheng.svg' | grep -q SVG"

# Hardened as Debian builds: every line hardening-check can decide passes. Control-flow
# protection is checked apart: its ELF note needs every object linked to have it, and
# Debian 12's C start files (Scrt1.o, crti.o, crtn.o) do not, so the note cannot be
# there; the program's own code carries the marks -fcf-protection compiles in.
program=$work/contents/usr/games/yaoheng
check "hardening-check passes the program" hardening-check --nocfprotection "$program"
sed 's/^/    /' "$work/last-check.log"
check "the program's functions start with the branch-target mark of -fcf-protection" \
  sh -c "test \"\$(objdump -d '$program' | grep -c endbr64)\" -ge 100"

# One version everywhere; the dependencies that no library brings; no address that does
# not exist; the texts in English and Chinese; the content rating.
man=$work/contents/usr/share/man/man6/yaoheng.6.gz
while IFS='|' read -r description command; do
  check "$description" sh -c "$command"
done <<CHECKS
the package's version is $VERSION|test "\$(dpkg-deb -f '$deb_file' Version)" = '$VERSION'
the metainfo's release is $VERSION|grep -q '<release version="$VERSION" date="$RELEASE_DATE">' '$metainfo'
the manual page is yaoheng(6) of $VERSION|zcat '$work/contents/usr/share/man/man6/yaoheng.6.gz' | grep -q '^.TH YAOHENG 6 .* "yaoheng $VERSION"'
the section is games, and the program is in /usr/games alone|test "\$(dpkg-deb -f '$deb_file' Section)" = games -a -x '$program' -a ! -e '$work/contents/usr/bin'
it depends on Qt's widgets and a CJK font|dpkg-deb -f '$deb_file' Depends | grep -q 'libqt6widgets6.*fonts-wqy-microhei | fonts-noto-cjk'
it only recommends Qt's Wayland platform|! dpkg-deb -f '$deb_file' Depends | grep -q wayland && test "\$(dpkg-deb -f '$deb_file' Recommends)" = qt6-wayland
the copyright file gives the MIT (Expat) licence|grep -q '^License: Expat' '$work/contents/usr/share/doc/yaoheng/copyright'
no stand-in address ships|! grep -rqi 'yaoheng\.example' '$work/contents' && ! dpkg-deb -f '$deb_file' | grep -qi 'yaoheng\.example'
the package gives a homepage only where one is configured|test -n '$HOMEPAGE' || { ! dpkg-deb -f '$deb_file' Homepage | grep -q . && ! grep -q '://' '$metainfo'; }
the maintainer is someone at an address|dpkg-deb -f '$deb_file' Maintainer | grep -q '^[^<]* <[^@ ]*@[^@ ]*\.[^@ ]*>\$'
the desktop entry names the program in English and Chinese|grep -qx 'Name=Yaoheng' '$entry' && grep -qx 'Name\[zh_CN\]=曜衡匣' '$entry'
the desktop entry describes it in English and Chinese|grep -q '^Comment=Type a name' '$entry' && grep -q '^Comment\[zh_CN\]=只需要' '$entry'
the AppStream data names and describes it in English, then Chinese|grep -q '<name>Yaoheng</name>' '$metainfo' && grep -q '<name xml:lang="zh-CN">曜衡匣</name>' '$metainfo' && grep -q '<summary xml:lang="zh-CN">' '$metainfo' && grep -q '<p xml:lang="zh-CN">' '$metainfo'
the content rating declares the jokes on rape and killing|grep -q 'id="violence-sexual">intense<' '$metainfo' && grep -q 'id="violence-realistic">moderate<' '$metainfo' && grep -q 'id="language-humor">intense<' '$metainfo'
the manual page gives exit status 0, 1 and 255, also for closing during a pause|zcat '$man' | sed -n '/^.SH EXIT STATUS/,/^.SH FILES/p' | tr '\\n' ' ' | grep -q '\.B 0 .*\.B 1 .*\.B 255 .*closed during one of a run.s pauses'
CHECKS

if [ "$(id -u)" -ne 0 ]; then
  say "SKIPPED the install, run and purge of the package: they need root (CI runs them)"
  finish
  exit 0
fi

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=600 "$@"
}
if dpkg-query -W -f='${db:Status-Status}' yaoheng 2>/dev/null | grep -q installed; then
  say "purging the yaoheng installed before this test"
  apt_get purge yaoheng >"$work/purge-before.log" 2>&1
fi
check "apt-get installs the package with its dependencies" apt_get install "$deb_file"
dpkg-query -L yaoheng >"$work/installed-files" 2>/dev/null || true
check "the program is /usr/games/yaoheng" test -x /usr/games/yaoheng
check "the installed program plays a run for 李四 under Xvfb" play_run /usr/games/yaoheng 李四
check "apt-get purges the package" apt_get purge yaoheng
check "the package is gone" sh -c "! dpkg-query -W -f='\${db:Status-Status}' yaoheng 2>/dev/null | grep -q installed"
# Every file and folder of its own is gone; shared folders (/usr/share/...) stay.
left=$(while IFS= read -r path; do
  if [ -f "$path" ] || [ -L "$path" ] || { [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; }; then
    echo "$path"
  fi
done <"$work/installed-files")
check "the purge leaves no file of the package" test -z "$left"
[ -z "$left" ] || printf '    left: %s\n' $left
finish
