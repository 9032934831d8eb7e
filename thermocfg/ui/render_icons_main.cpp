// thermocfg-render-icons: draws the configuration tool's desktop icon, the module of the splash.
//
//   thermocfg-render-icons OUTDIR NAME 48 128 256 svg

#include "thermocfg/ui/splash_picture.h"
#include "tools/icon-render/icon_render.h"

int main(int argc, char** argv) {
    return icon_render::RenderIcons(
        argc, argv, "thermocfg-render-icons",
        [](QPainter& p, int size) { thermocfg::PaintModuleIcon(p, size); });
}
