// Draws the module's vector pictures into PNG files at their own size, on white, with the
// very code the program uses to show them. A build for a Qt without SVG support carries
// these files in place of the SVGs, pixel for pixel what the other builds show.
//   Zarent_Rasterise <output folder> <picture.svg>...
#include "zplatform.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    // Drawing text needs the font database, but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    zp::Setup_Fonts();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: Zarent_Rasterise <output folder> <picture.svg>...\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString &path : args.mid(2)) {
        const QFileInfo svg(path);
        const QImage image = zp::Load_Bitmap_Resource(svg.absolutePath(), svg.completeBaseName(), {});
        const QString png = out.filePath(svg.completeBaseName() + QStringLiteral(".png"));
        if (image.isNull() || !image.save(png, "PNG")) {
            std::fprintf(stderr, "cannot draw %s into %s\n", qPrintable(path), qPrintable(png));
            return 1;
        }
    }
    return 0;
}
