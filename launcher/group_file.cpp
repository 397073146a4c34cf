#include "group_file.h"

#include "zplatform.h"

#include <QFile>

QStringList Split_Lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> Read_Group_List(const QString &group)
{
    QFile file(QStringLiteral("Списки/") + group + QStringLiteral(".doc"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One read of the whole file keeps even a huge list quick to load.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return Split_Lines(zp::fromCp1251(bytes));
}
