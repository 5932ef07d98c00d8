#!/bin/sh
# Regenerates the program's icons from assets/icon/yaoheng.svg: a 32-bit RGBA PNG for
# each size below (yaoheng-72.png is also the Qt window's icon; the rest go into the
# hicolor theme of the Linux install; the page writes the SVG itself into its page), and yaoheng.ico for the Windows
# program with the sizes Windows asks for at 100 % to 200 % scale and in Explorer's
# views. Every size is rendered from the vector picture, not scaled from another size.
# The web page's icons come from the same SVG through tools/make-web-images.js.
# Needs rsvg-convert (librsvg2-bin), ImageMagick and icotool (icoutils); -strip keeps the
# files free of time stamps, so an unchanged SVG gives identical files.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
icon_dir="$here/assets/icon"
convert=${CONVERT:-convert}
rsvg=${RSVG_CONVERT:-rsvg-convert}
icotool=${ICOTOOL:-icotool}

png_sizes="16 22 24 32 48 64 72 96 128 256"
ico_sizes="16 20 24 32 40 48 64 72 256"

render() {
  "$rsvg" --width "$1" --height "$1" --format png "$icon_dir/yaoheng.svg" |
    "$convert" png:- -strip "PNG32:$2"
  got=$("$convert" "$2" -format '%wx%h' info:)
  if [ "$got" != "$1x$1" ]; then
    echo "make-icon: expected a $1x$1 image in $2, got $got" >&2
    exit 1
  fi
}

for size in $png_sizes; do
  render "$size" "$icon_dir/yaoheng-$size.png"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
set --
for size in $ico_sizes; do
  image=$icon_dir/yaoheng-$size.png
  [ -f "$image" ] || { image=$tmp/$size.png; render "$size" "$image"; }
  # The two largest images are kept as PNG inside the .ico (-r), which every Windows
  # since Vista reads, at a seventh of a bitmap's bytes: 256 for Explorer's large views,
  # 72 for those and for the title bar at 225 % scale and above, where Windows decodes
  # the PNG. The sizes the window loads at 100 % to 200 % stay bitmaps, which need no
  # decoder at start-up.
  case $size in
    72 | 256) set -- "$@" -r "$image" ;;
    *) set -- "$@" "$image" ;;
  esac
done
"$icotool" -c -o "$icon_dir/yaoheng.ico" "$@"
echo "make-icon: wrote $icon_dir/yaoheng-{$(echo $png_sizes | tr ' ' ,)}.png and $icon_dir/yaoheng.ico"
