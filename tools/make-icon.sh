#!/bin/sh
# Regenerates the program's icon from assets/icon/yaoheng.svg: the 72x72 32-bit RGBA PNG
# (also used by the Qt front end) and the .ico with that one image for the Windows program.
# The web page's icons come from the same SVG through tools/make-web-images.js.
# Needs ImageMagick. The SVG is rendered with ImageMagick's own renderer (MSVG:) so the
# result does not depend on which SVG delegates happen to be installed; -strip keeps the
# files free of time stamps, so an unchanged SVG gives identical files.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
icon_dir="$here/assets/icon"
convert=${CONVERT:-convert}

"$convert" -background none "MSVG:$icon_dir/yaoheng.svg" -strip "PNG32:$icon_dir/yaoheng-72.png"
"$convert" "$icon_dir/yaoheng-72.png" -strip "ICO:$icon_dir/yaoheng.ico"

size=$("$convert" "$icon_dir/yaoheng-72.png" -format '%wx%h' info:)
if [ "$size" != 72x72 ]; then
  echo "make-icon: expected a 72x72 image, got $size" >&2
  exit 1
fi
echo "make-icon: wrote $icon_dir/yaoheng-72.png and $icon_dir/yaoheng.ico"
