#include "zplatform.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QSvgRenderer>

namespace zp {

void setupFonts()
{
    // The window layouts name the fonts of another system; these stand in for them with
    // the same metrics where there are such fonts, and all of them hold Cyrillic.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}

QImage loadBitmapResource(const QString &folder, const QString &name, QSize size)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries) {
        const QFileInfo info(dir.filePath(entry));
        if (info.completeBaseName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (info.suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) != 0)
            return QImage(info.filePath());
        QSvgRenderer renderer(info.filePath());
        if (!renderer.isValid())
            return {};
        const QSize target = size.isEmpty() ? renderer.defaultSize() : size;
        // The pictures are drawn on white, as the bitmaps they stand for were.
        QImage image(target, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    return {};
}

} // namespace zp
