#include "zplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#ifdef ZP_HAVE_SVG
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#endif
#include <QTranslator>

namespace zp {

void Setup_Fonts()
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

void Setup_Translations()
{
    // The program speaks Russian whatever the system's language: Qt's own boxes and
    // buttons too. Without the translations installed they stay in English.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

#ifdef ZP_HAVE_SVG
namespace {

QImage Render_Svg(const QString &path, QSize size)
{
    QSvgRenderer renderer(path);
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

} // namespace
#endif

QImage Load_Bitmap_Resource(const QString &folder, const QString &name, [[maybe_unused]] QSize size)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries) {
        const QFileInfo info(dir.filePath(entry));
        if (info.completeBaseName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
#ifdef ZP_HAVE_SVG
        // Told by the content: a resource is often named without its extension, and an SVG
        // read as a plain image would come out transparent where it is meant to be white.
        if (QImageReader::imageFormat(info.filePath()) == "svg")
            return Render_Svg(info.filePath(), size);
#endif
        // A build without SVG support carries its pictures already drawn, at their size.
        return QImage(info.filePath());
    }
    return {};
}

} // namespace zp
