// linkterm-render-icons: draws the terminal's desktop icon, the picture of its window icon.
//
//   linkterm-render-icons OUTDIR NAME 48 128 256 svg

#include "linkterm/shell/pictures.h"
#include "tools/icon-render/icon_render.h"

int main(int argc, char** argv) {
    return icon_render::RenderIcons(argc, argv, "linkterm-render-icons", [](QPainter& p, int size) {
        linkterm::PaintIconPicture(p, size);
    });
}
