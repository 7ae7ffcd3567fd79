#!/usr/bin/env bash
# Cuts the UI fonts down to the glyphs the game can show, for the browser build, which has no
# fontconfig and downloads what it draws: DejaVu Sans keeps Latin-1, Cyrillic and every
# character of the given text files; WenQuanYi Micro Hei keeps only the characters of the text
# files (the CJK font is merged under DejaVu Sans, so it only adds what DejaVu lacks). The ranges
# are the ones the game's atlas bakes (app/UiFonts.cpp); a glyph outside them is never drawn.
# Usage: scripts/subset-fonts.sh OUT_DIR TEXT_FILE...   (writes DejaVuSans.ttf, WenQuanYiMicroHei.ttf)
set -euo pipefail
out="$1"
shift
[ $# -gt 0 ] || { echo "subset-fonts: name the text files whose characters the fonts must have" >&2; exit 2; }
latin=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf     # fonts-dejavu-core
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc        # fonts-wqy-microhei
for f in "$latin" "$cjk"; do
  [ -f "$f" ] || { echo "subset-fonts: $f is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
command -v pyftsubset >/dev/null || { echo "subset-fonts: pyftsubset is missing (Debian package fonttools)" >&2; exit 1; }

mkdir -p "$out"
text="$out/characters.txt"
cat "$@" > "$text"
# Latin-1 and the Cyrillic blocks, as the atlas's glyph ranges.
ranges="U+0020-00FF,U+0400-052F,U+2DE0-2DFF,U+A640-A69F,U+FFFD"
common=(--drop-tables+=FFTM --layout-features='*' --no-hinting --desubroutinize --name-IDs='*' --notdef-outline)
pyftsubset "$latin" --unicodes="$ranges" --text-file="$text" "${common[@]}" --output-file="$out/DejaVuSans.ttf"
pyftsubset "$cjk" --font-number=0 --text-file="$text" "${common[@]}" --output-file="$out/WenQuanYiMicroHei.ttf"
