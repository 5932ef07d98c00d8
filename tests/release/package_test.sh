#!/bin/sh
# The Debian package: lintian finds no error, the AppStream data and the desktop entry
# are valid, the control data says what the package needs and, as root, apt installs it
# with its dependencies, the installed program plays a run and a purge leaves no file.
NAME=package
. tests/release/common.sh

dpkg-deb -x "$deb_file" "$work/contents"
field() { dpkg-deb -f "$deb_file" "$1"; }

# The tags lintian finds are printed; errors fail.
check "lintian reports no error" lintian --fail-on error --pedantic --info "$deb_file"
sed -n 's/^\([EWIP]: .*\)/    \1/p' "$work/last-check.log"
check "the AppStream data is valid" \
  appstreamcli validate --no-net "$work/contents/usr/share/metainfo/$APPSTREAM_ID.metainfo.xml"
check "the desktop entry is valid" \
  desktop-file-validate "$work/contents/usr/share/applications/yaoheng.desktop"

# One version everywhere; the dependencies that no library brings.
metainfo=$work/contents/usr/share/metainfo/$APPSTREAM_ID.metainfo.xml
while IFS='|' read -r description command; do
  check "$description" sh -c "$command"
done <<CHECKS
the package's version is $VERSION|test "\$(dpkg-deb -f '$deb_file' Version)" = '$VERSION'
the metainfo's release is $VERSION|grep -q '<release version="$VERSION" date="$RELEASE_DATE">' '$metainfo'
the manual page is yaoheng(6) of $VERSION|zcat '$work/contents/usr/share/man/man6/yaoheng.6.gz' | grep -q '^.TH YAOHENG 6 .* "yaoheng $VERSION"'
the section is games|test "\$(dpkg-deb -f '$deb_file' Section)" = games
it depends on Qt's widgets, a CJK font and Qt's Wayland platform|dpkg-deb -f '$deb_file' Depends | grep -q 'libqt6widgets6.*fonts-wqy-microhei | fonts-noto-cjk.*qt6-wayland'
the copyright file gives the MIT (Expat) licence|grep -q '^License: Expat' '$work/contents/usr/share/doc/yaoheng/copyright'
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
check "the program is /usr/bin/yaoheng" test -x /usr/bin/yaoheng
check "the installed program plays a run for 李四 under Xvfb" play_run /usr/bin/yaoheng 李四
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
