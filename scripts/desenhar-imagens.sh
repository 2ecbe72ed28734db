#!/usr/bin/env bash
# Regenerates the program's raster pictures with ImageMagick:
#   resources/abertura/forma.png     shape of the splash window (yellow = outside)
#   resources/abertura/abertura.png  splash picture drawn to fit that shape
#   resources/fundos/principal.png   main window background, compact layout
#   resources/fundos/historico.png   main window background, layout with history box
# Run from the repository root:  bash scripts/desenhar-imagens.sh
set -euo pipefail

# Not needed to build, run or test (the pictures are committed), so the installer leaves it out.
command -v convert >/dev/null || {
  echo "ImageMagick (convert) and the DejaVu fonts are required:" \
       "apt-get install imagemagick fonts-dejavu-core" >&2
  exit 1
}
[ -d resources ] || { echo "run this from the repository root" >&2; exit 1; }

mkdir -p resources/abertura resources/fundos

# No metadata and no timestamps, so the output is the same on every run.
PNG_OPTS=(-strip -define png:exclude-chunks=date,time,gAMA,cHRM,bKGD)

LARGURA=790
ALTURA=421
FORMA='rgb(20,60,110)'   # colour of the window's shape; everything else is pure yellow
FONTE=DejaVu-Sans-Bold

# ---------------------------------------------------------------- forma.png
# A large rounded rectangle with a rounded tab rising at the top left, joined
# to the body by a small inner fillet.  +antialias keeps exactly two colours.
convert -size ${LARGURA}x${ALTURA} 'xc:rgb(255,255,0)' +antialias \
    -fill "$FORMA" -stroke none \
    -draw 'roundrectangle 4,34 785,416 28,28' \
    -draw 'roundrectangle 4,4 280,120 20,20' \
    -draw 'rectangle 280,24 290,34' \
    -fill 'rgb(255,255,0)' -draw 'circle 290,24 290,34' \
    "${PNG_OPTS[@]}" PNG24:resources/abertura/forma.png

# ------------------------------------------------------------- abertura.png
# Dark-blue diagonal gradient, a few soft arcs and stripes kept away from the
# top and bottom strips (labels are painted there at run time), and the
# program's name centred in white with a faint shadow.
convert -size ${LARGURA}x${ALTURA} \
    -define gradient:angle=160 'gradient:#1d4f8f-#071a36' \
    \( -size ${LARGURA}x${ALTURA} xc:none -fill none \
       -stroke 'rgba(120,180,255,0.16)' -strokewidth 26 -draw 'circle 640,250 640,60' \
       -stroke 'rgba(120,180,255,0.10)' -strokewidth 10 -draw 'circle 640,250 640,10' \
       -stroke 'rgba(160,210,255,0.12)' -strokewidth 3  -draw 'circle 120,330 120,130' \
       -stroke 'rgba(160,210,255,0.08)' -strokewidth 40 -draw 'circle 120,330 120,190' \
       -stroke none -fill 'rgba(255,255,255,0.05)' \
       -draw 'polygon 300,421 360,421 560,0 500,0' \
       -draw 'polygon 380,421 400,421 600,0 580,0' \
       \( -size ${LARGURA}x${ALTURA} xc:none -fill white -draw 'rectangle 0,90 789,340' \
          -channel A -blur 0x30 +channel \) \
       -compose DstIn -composite -compose Over \) \
    -composite \
    -fill 'rgba(120,190,255,0.55)' -draw 'rectangle 245,262 545,265' \
    -font "$FONTE" -pointsize 76 -gravity center \
    -fill 'rgba(0,0,0,0.45)' -annotate +3+3 'Vuveruzarav' \
    -fill white -annotate +0+0 'Vuveruzarav' \
    "${PNG_OPTS[@]}" PNG24:resources/abertura/abertura.png

# ------------------------------------------------------------ fundos/*.png
# The main window's client area (625x458): transparent, with faint translucent blue bands, so
# the theme's background colour (white or the system's button face) shows through them.
FUNDO_L=625
FUNDO_A=458
FAIXA='rgba(40,90,170,0.07)'
LINHA='rgba(40,90,170,0.16)'

# Compact layout: band along the bottom, where the buttons sit.
convert -size ${FUNDO_L}x${FUNDO_A} xc:none \
    -fill "$FAIXA" -draw "rectangle 0,404 $((FUNDO_L - 1)),$((FUNDO_A - 1))" \
    -fill "$LINHA" -draw "rectangle 0,404 $((FUNDO_L - 1)),404" \
    "${PNG_OPTS[@]}" PNG32:resources/fundos/principal.png

# Layout with the history box: narrow band across the top plus the bottom band.
convert -size ${FUNDO_L}x${FUNDO_A} xc:none \
    -fill "$FAIXA" -draw "rectangle 0,0 $((FUNDO_L - 1)),55" \
    -fill "$LINHA" -draw "rectangle 0,56 $((FUNDO_L - 1)),56" \
    -fill "$FAIXA" -draw "rectangle 0,419 $((FUNDO_L - 1)),$((FUNDO_A - 1))" \
    -fill "$LINHA" -draw "rectangle 0,418 $((FUNDO_L - 1)),418" \
    "${PNG_OPTS[@]}" PNG32:resources/fundos/historico.png

echo "pictures written:"
ls -l resources/abertura/forma.png resources/abertura/abertura.png \
      resources/fundos/principal.png resources/fundos/historico.png
