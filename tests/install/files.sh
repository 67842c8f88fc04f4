# The files an installation holds, relative to its prefix, sorted; the plotter
# in its window only when it was built (argument 1: 1 or 0).
lumaplot_installed_files() {
  {
    [ "$1" = 1 ] && echo bin/lumaplot
    cat <<'LIST'
bin/lumaplot-expr
bin/lumaplot-headless
share/applications/lumaplot.desktop
share/doc/lumaplot/LICENSE
share/doc/lumaplot/README.md
share/icons/hicolor/128x128/apps/lumaplot.png
share/icons/hicolor/256x256/apps/lumaplot.png
share/icons/hicolor/32x32/apps/lumaplot.png
share/icons/hicolor/64x64/apps/lumaplot.png
share/lumaplot/Lumaplot.hlp
share/lumaplot/lumaplot.CFG
share/metainfo/org.lumaplot.lumaplot.metainfo.xml
share/man/man1/lumaplot-expr.1.gz
share/man/man1/lumaplot-headless.1.gz
share/man/man1/lumaplot.1.gz
LIST
  } | LC_ALL=C sort
}
