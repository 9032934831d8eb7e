// linkterm-render-icons: a build step that writes the program's desktop icon, the picture of
// its window icon, into a hicolor theme tree: OUTDIR/<N>x<N>/apps/NAME.png for every size N given.
//
//   linkterm-render-icons OUTDIR NAME 48 128 256

#include "linkterm/shell/pictures.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: linkterm-render-icons OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "linkterm-render-icons: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        const QString file = dir + QLatin1Char('/') + args[2] + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !linkterm::IconPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "linkterm-render-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
