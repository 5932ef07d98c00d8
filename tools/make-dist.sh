#!/bin/sh
# make dist: builds the program in the release trees and writes the release into OUT
# (default dist/): the portable zip and the installer for Windows, the Debian package,
# the page as a static site, and SHA256SUMS. The same commit gives the same bytes: every
# time inside comes from the last commit (SOURCE_DATE_EPOCH), files are listed in a fixed
# order, nothing records who built it, where or when.
#
#   tools/make-dist.sh [OUT]
# DIST_LINUX_BUILD, DIST_WINDOWS_BUILD and DIST_WEB_BUILD move the build trees (default
# build/linux-release, build/windows-release and build/web-release); DIST_JOBS sets the
# build's jobs and DIST_CONFIGURE_ARGS adds to the trees' configure lines. The Debian
# package's maintainer is DIST_MAINTAINER (name <address>), else the tree's
# YAOHENG_MAINTAINER, else the release commit's committer.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)
linux=${DIST_LINUX_BUILD:-build/linux-release}
windows=${DIST_WINDOWS_BUILD:-build/windows-release}
web=${DIST_WEB_BUILD:-build/web-release}
jobs=${DIST_JOBS:-8}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "$0: not a git checkout: set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
umask 022

# A build step's output is shown only when it fails.
step() {
  log=$1
  shift
  "$@" >>"$log" 2>&1 || { cat "$log" >&2; echo "dist: failed: $*" >&2; exit 1; }
}

mkdir -p build
log=$(cd build && pwd)/dist.log
: >"$log"
echo "dist: building yaoheng in $linux, $windows and $web" >&2
# The Debian package installs the program in /usr/games, as games are.
step "$log" cmake --preset linux-release -B "$linux" -DYAOHENG_INSTALL_BINDIR=games \
  ${DIST_CONFIGURE_ARGS:-}
step "$log" cmake --build "$linux" -j"$jobs" --target yaoheng
step "$log" cmake --preset windows-release -B "$windows" ${DIST_CONFIGURE_ARGS:-}
step "$log" cmake --build "$windows" -j"$jobs" --target yaoheng
step "$log" cmake --preset web -B "$web" -DYAOHENG_BUILD_TESTS=OFF ${DIST_CONFIGURE_ARGS:-}
step "$log" cmake --build "$web" -j"$jobs" --target yaoheng_site

# VERSION, RELEASE_DATE, PUBLISHER, MAINTAINER, COPYRIGHT, HOMEPAGE, APPSTREAM_ID.
. "$linux/packaging/release.env"
MAINTAINER=${DIST_MAINTAINER:-$MAINTAINER}
if [ -z "$MAINTAINER" ]; then
  MAINTAINER=$(git log -1 --format='%cn <%ce>' 2>/dev/null) || MAINTAINER=
fi
# A package names someone who answers at a real address; the stand-ins this project
# once shipped are refused, as is anything that is not "name <address>".
case $MAINTAINER in
  *yaoheng.example* | *"<>"* | "<"*) bad=1 ;;
  *" <"*@*.*">") bad= ;;
  *) bad=1 ;;
esac
if [ -n "$bad" ]; then
  echo "dist: no usable maintainer (\"$MAINTAINER\"): set DIST_MAINTAINER to name <address>" >&2
  exit 1
fi
case $HOMEPAGE in
  *yaoheng.example*) echo "dist: the homepage $HOMEPAGE is a stand-in" >&2; exit 1 ;;
esac

work=$(mktemp -d "$root/build/dist-work.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Every file that goes into an artefact gets the commit's time.
stamp() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }
# A text for Windows: UTF-8 with a byte order mark (older Notepads need it), CRLF.
windows_text() {
  printf '\357\273\277'
  sed -e "s/@VERSION@/$VERSION/g" -e "s/@COPYRIGHT@/$COPYRIGHT/g" -e 's/$/\r/' "$1"
}

zip_name=yaoheng-$VERSION-windows-x64.zip
setup_name=yaoheng-$VERSION-windows-x64-setup.exe
deb_name=yaoheng_${VERSION}_amd64.deb
web_name=yaoheng-$VERSION-web.zip

# --- Windows: the stripped program, README.txt and LICENSE.txt -----------------------
folder=yaoheng-$VERSION
mkdir -p "$work/zip/$folder"
# strip writes a new PE header with the time of now, or of SOURCE_DATE_EPOCH when set;
# 0 keeps the empty time stamp the linker left.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$work/zip/$folder/yaoheng.exe" \
  "$windows/src/platform/win32/yaoheng.exe"
windows_text packaging/windows/README.txt >"$work/zip/$folder/README.txt"
windows_text LICENSE >"$work/zip/$folder/LICENSE.txt"
chmod 644 "$work/zip/$folder"/*
stamp "$work/zip"
rm -f "$out/$zip_name"
# -X: no owner or extended times; the names in this order, no folder entries.
(cd "$work/zip" && zip -q -X -D -9 "$out/$zip_name" \
  "$folder/yaoheng.exe" "$folder/README.txt" "$folder/LICENSE.txt")

step "$log" makensis -V2 -INPUTCHARSET UTF8 \
  "-DVERSION=$VERSION" "-DVERSION_RECORD=$VERSION.0" "-DPUBLISHER=$PUBLISHER" \
  "-DCOPYRIGHT=$COPYRIGHT" "-DPROGRAM=$work/zip/$folder/yaoheng.exe" \
  "-DICON=$root/assets/icon/yaoheng.ico" "-DLICENSE_FILE=$work/zip/$folder/LICENSE.txt" \
  "-DREADME_FILE=$work/zip/$folder/README.txt" "-DOUTFILE=$out/$setup_name" \
  packaging/windows/installer.nsi

# --- Debian: the Linux install under /usr, documents, control data -------------------
stage=$work/deb
step "$log" env DESTDIR="$stage" cmake --install "$linux" --prefix /usr
# Stripped as Debian's own packages are: symbols, the compiler's notes and comments.
strip --remove-section=.comment --remove-section=.note "$stage/usr/games/yaoheng"
doc=$stage/usr/share/doc/yaoheng
mkdir -p "$doc"
gzip -9n "$stage/usr/share/man/man6/yaoheng.6"
{
  printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
  printf 'Upstream-Name: yaoheng\n'
  [ -z "$HOMEPAGE" ] || printf 'Source: %s\n' "$HOMEPAGE"
  printf '\n'
  printf 'Files: *\nCopyright: %s\nLicense: Expat\n' "${COPYRIGHT#Copyright (c) }"
  # The licence text, its empty lines as " ." as the format wants.
  sed -n '/^Permission/,$p' LICENSE | sed -e 's/^$/./' -e 's/^/ /'
} >"$doc/copyright"
# The release's entry of CHANGELOG.md as a Debian changelog entry.
{
  printf 'yaoheng (%s) unstable; urgency=medium\n\n' "$VERSION"
  awk -v version="$VERSION" '
    /^## / { inside = ($2 == version); next }
    !inside { next }
    /^- / || /^$/ { if (text != "") print text; text = ""; sub(/^- /, "") }
    /^  / { sub(/^  +/, "") }
    $0 != "" { text = (text == "" ? $0 : text " " $0) }
    END { if (text != "") print text }
  ' CHANGELOG.md | while IFS= read -r paragraph; do
    printf '%s\n' "$paragraph" | fold -s -w 74 | sed -e 's/ *$//' -e '1s/^/  * /' -e '2,$s/^/    /'
  done
  printf '\n -- %s  %s\n' "$MAINTAINER" "$(date -R -d "$RELEASE_DATE 00:00 UTC")"
} | gzip -9n >"$doc/changelog.gz"

# Dependencies from the program's shared libraries, plus a CJK font (without one every
# text is a row of boxes). Qt's Wayland platform is only recommended: 19 packages that an
# X11 session does not need; without it Qt on a Wayland session falls back to X11
# (XWayland).
mkdir -p "$work/shlibs/debian"
printf 'Source: yaoheng\n\nPackage: yaoheng\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
shlibs=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$stage/usr/games/yaoheng" 2>>"$log")
depends="${shlibs#shlibs:Depends=}, fonts-wqy-microhei | fonts-noto-cjk"

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/usr/games/yaoheng"
mkdir -p "$stage/DEBIAN"
installed_size=$(du -k -s --apparent-size "$stage/usr" | cut -f1)
cat >"$stage/DEBIAN/control" <<EOF
Package: yaoheng
Version: $VERSION
Architecture: amd64
Maintainer: $MAINTAINER
Installed-Size: $installed_size
Depends: $depends
Recommends: qt6-wayland
Section: games
Priority: optional
${HOMEPAGE:+Homepage: $HOMEPAGE
}Description: type a name and see how good its character is
 Type a name, press 计算 and the program plays a short run on its black panel:
 a green status line, a pause, the name's character score from 1 to 100 in
 white, a red line and one of twenty comments in its own colour, from high
 praise to crude insults.
 .
 The same name always gets the same score: it comes from the MD5 digest of the
 name's bytes in code page 936. The texts are Chinese.
EOF
(cd "$stage" && find usr -type f | sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
stamp "$stage"
rm -f "$out/$deb_name"
step "$log" dpkg-deb --root-owner-group -Zxz --build "$stage" "$out/$deb_name"

# --- Web: the page as a static site ---------------------------------------------------
# The files a static host serves: the web tree's site folder as it is (the page, its
# module, manifest, offline worker, icons and LICENSES.txt), each also compressed, for
# hosts that serve a .gz or .br in its place.
web_dir=$web/src/platform/web/site
site=$work/web/yaoheng-$VERSION-web
mkdir -p "$site"
site_files=$(cd "$web_dir" && find . -maxdepth 1 -type f ! -name '*.gz' ! -name '*.br' |
  sed 's:^\./::' | LC_ALL=C sort)
for file in $site_files; do
  cp "$web_dir/$file" "$site/$file"
done
for file in $site_files; do
  gzip -9 -n -c "$site/$file" >"$site/$file.gz"
  brotli -q 11 -c "$site/$file" >"$site/$file.br"
done
chmod 644 "$site"/*
stamp "$work/web"
rm -f "$out/$web_name"
listed=$(for file in $site_files; do
  printf 'yaoheng-%s-web/%s\nyaoheng-%s-web/%s.gz\nyaoheng-%s-web/%s.br\n' \
    "$VERSION" "$file" "$VERSION" "$file" "$VERSION" "$file"
done)
# shellcheck disable=SC2086
(cd "$work/web" && zip -q -X -D -9 "$out/$web_name" $listed)

(cd "$out" && sha256sum "$zip_name" "$setup_name" "$deb_name" "$web_name" >SHA256SUMS)
echo "dist: wrote $out:" >&2
(cd "$out" && ls -l "$zip_name" "$setup_name" "$deb_name" "$web_name" SHA256SUMS) >&2
