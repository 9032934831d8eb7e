/*
 * Turns the command line into icon files through one paint callback, which draws each size afresh
 * instead of scaling a picture. RenderIcons handles the arguments in order and makes the paths,
 * while writeSvg and writePng each set up a paint device and report success. The first failure
 * ends the run, and files written before it stay.
 */
#include "tools/icon-render/icon_render.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#ifdef TQ_HAVE_QT_SVG
#include <QSvgGenerator>
#endif

#include <cstdio>

namespace icon_render {

namespace {

bool writeSvg(const QString& dir, const QString& name, const PaintIcon& paint) {
#ifdef TQ_HAVE_QT_SVG
    QSvgGenerator svg;
    svg.setFileName(dir + QLatin1Char('/') + name + QStringLiteral(".svg"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(name);
    QPainter p;
    // The directory has to exist before begin opens the file in it.
    if (!QDir().mkpath(dir) || !p.begin(&svg))
        return false;
    paint(p, 256);
    p.end();
    return true;
#else
    Q_UNUSED(dir);
    Q_UNUSED(name);
    Q_UNUSED(paint);
    return true; // without the SVG module only the pictures are drawn
#endif
}

bool writePng(const QString& file, int size, const PaintIcon& paint) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, size);
    // Painting must be finished before the image is saved.
    p.end();
    return image.save(file, "PNG");
}

} // namespace

int RenderIcons(int argc, char** argv, const char* program, const PaintIcon& paint) {
    // Needed before a callback draws text, since Qt's fonts depend on it. It also removes Qt's own
    // options, such as -platform, so the positions below hold.
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s OUTDIR NAME SIZE...\n", program);
        return 2;
    }
    const QString& out = args[1];
    const QString& name = args[2];
    for (qsizetype i = 3; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("svg")) {
            const QString dir = out + QStringLiteral("/scalable/apps");
            if (!writeSvg(dir, name, paint)) {
                std::fprintf(stderr, "%s: cannot write %s/%s.svg\n", program, qPrintable(dir),
                             qPrintable(name));
                return 1;
            }
            continue;
        }
        // Text that is no number converts to 0 and fails the range check.
        const int size = args[i].toInt();
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "%s: bad size %s\n", program, qPrintable(args[i]));
            return 2;
        }
        // Both %2 places take the one size, giving 48x48 for 48.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !writePng(file, size, paint)) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, qPrintable(file));
            return 1;
        }
    }
    return 0;
}

} // namespace icon_render
