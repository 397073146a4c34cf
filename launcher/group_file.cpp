#include "group_file.h"

#include "zp_shared_file.h"
#include "zplatform.h"

#include <QDir>
#include <QStringDecoder>

#include <optional>

namespace {

QString Problem(const QString &path, const QString &what)
{
    return QStringLiteral("Список группы %1 не прочитан: %2.")
        .arg(zp::Elide_Middle(QDir::toNativeSeparators(path)), what);
}

QString Too_Large()
{
    return QStringLiteral("файл длиннее %1 байт, такого списка группы не бывает").arg(Max_Group_List_Bytes);
}

} // namespace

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

QString Decode_Group_List(const QByteArray &bytes)
{
    // Every editor of today writes UTF-8; a list in code page 1251 is almost never valid
    // UTF-8, since its letters are not followed by the continuation bytes UTF-8 needs.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? zp::From_Cp1251(bytes) : text;
}

Group_List Read_Group_List(const QString &lists_folder, const QString &group)
{
    const QString path = lists_folder + u'/' + group + QStringLiteral(".doc");
    zp::Shared_File file;
    // Lists are edited by hand, never by a program of ours: there is no writer to wait for.
    if (!file.Open(path, zp::Shared_File::Access::Read, zp::Shared_File::Lock::None)) {
        if (file.Missing())
            return {};
        return {std::nullopt, Problem(path, file.Error())};
    }
    // One read of the whole file keeps even a long list quick to load; a file that grows
    // meanwhile is read only to one byte past the limit.
    QByteArray bytes(Max_Group_List_Bytes + 1, Qt::Uninitialized);
    const std::optional<size_t> got = file.Read_At(bytes.data(), size_t(bytes.size()), 0);
    if (!got)
        return {std::nullopt, Problem(path, file.Error())};
    bytes.truncate(qsizetype(*got));
    if (bytes.size() > Max_Group_List_Bytes)
        return {std::nullopt, Problem(path, Too_Large())};
    return {Split_Lines(Decode_Group_List(bytes)), {}};
}

Group_List Read_Group_List(const QString &group) { return Read_Group_List(QStringLiteral("Списки"), group); }

QString Unstorable_Name_Problem(const QString &name)
{
    const bool nul = name.contains(QChar(0));
    if (!nul && zp::From_Cp1251(zp::To_Cp1251(name)) == name)
        return {};
    QString lacking;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 && !lacking.contains(c) && zp::To_Cp1251(QStringView(&c, 1)) == "?")
            lacking += c;
        if (lacking.size() == 10)
            break;
    }
    QString text = QStringLiteral("Ф.И.О. «%1» нельзя записать в протокол: ").arg(zp::Elide_Middle(name));
    if (nul)
        text += QStringLiteral("в нём есть нулевой символ");
    if (!lacking.isEmpty())
        text += (nul ? QStringLiteral(" и знаки") : QStringLiteral("в нём есть знаки"))
            + QStringLiteral(", которых нет в кодировке Windows-1251: ") + lacking;
    return text + QStringLiteral(". Исправьте список группы.");
}
