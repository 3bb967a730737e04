#!/usr/bin/env bash
# Renders docs/tessark-logo.svg to docs/tessark.png (130 x 65, the 2:1 size xboard's logo area
# wants), the logo that the install step puts beside the plugin file. The PNG is committed, so
# building needs neither tool; run this after changing the SVG.
# Uses rsvg-convert (Debian package librsvg2-bin) when present, else ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/../.."
svg=docs/tessark-logo.svg png=docs/tessark.png
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -w 130 -h 65 -o "$png" "$svg"
elif command -v convert >/dev/null; then
  convert -background none -density 96 "$svg" -resize 130x65 -depth 8 "$png"
else
  echo "make-logo: needs rsvg-convert (librsvg2-bin) or convert (imagemagick)" >&2; exit 2
fi
echo "make-logo: wrote $png"
