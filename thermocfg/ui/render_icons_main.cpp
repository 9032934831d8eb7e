// thermocfg-render-icons: a build step that writes the program's desktop icon, the module of
// the splash, into a hicolor theme tree: OUTDIR/<N>x<N>/apps/NAME.png for every size N given.
//
//   thermocfg-render-icons OUTDIR NAME 48 128 256 svg

#include "thermocfg/ui/splash_picture.h"

#include <QDir>
#ifdef TQ_HAVE_QT_SVG
#include <QSvgGenerator>
#endif
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: thermocfg-render-icons OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
#ifdef TQ_HAVE_QT_SVG
        if (args[i] == QStringLiteral("svg")) {
            const QString dir = args[1] + QStringLiteral("/scalable/apps");
            QSvgGenerator svg;
            svg.setFileName(dir + QLatin1Char('/') + args[2] + QStringLiteral(".svg"));
            svg.setSize(QSize(256, 256));
            svg.setViewBox(QRect(0, 0, 256, 256));
            svg.setTitle(args[2]);
            QPainter p;
            if (!QDir().mkpath(dir) || !p.begin(&svg)) {
                std::fprintf(stderr, "thermocfg-render-icons: cannot write %s\n",
                             qPrintable(svg.fileName()));
                return 1;
            }
            thermocfg::PaintModuleIcon(p, 256);
            p.end();
            continue;
        }
#endif
        const int size = args[i].toInt();
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "thermocfg-render-icons: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        const QString file = dir + QLatin1Char('/') + args[2] + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !thermocfg::DrawModuleIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "thermocfg-render-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
