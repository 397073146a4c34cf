#include "group_file.h"

#include "zplatform.h"

#include <QDir>
#include <QStringDecoder>

#include <optional>

namespace {

// Without its list a group has no names, and a run without a student's name has no
// protocol of its own: the student is sent to the lecturer.
QString Problem(const QString &group, const QString &path, const QString &what)
{
    return QStringLiteral("Список группы «%1» (%2) не прочитан: %3. Без списка группы тест не начинается: "
                          "сообщите преподавателю.")
        .arg(zp::Elide_Middle(group), zp::Elide_Middle(QDir::toNativeSeparators(path)), what);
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
    // A byte-order mark is dropped before the encoding is decided: an editor may put the
    // UTF-8 mark in front of a list it saves in code page 1251.
    const QByteArrayView text = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : bytes;
    // Every editor of today writes UTF-8; a list in code page 1251 is almost never valid
    // UTF-8, since its letters are not followed by the continuation bytes UTF-8 needs.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(text);
    return utf8.hasError() ? zp::From_Cp1251(text) : decoded;
}

QStringList Group_List_Names(const QByteArray &bytes)
{
    QStringList names = Split_Lines(Decode_Group_List(bytes));
    // A blank line would give a nameless protocol, hidden in the protocols' folder.
    names.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return names;
}

Group_List Read_Group_List(const QString &lists_folder, const QString &group)
{
    const QString file_name = group + QStringLiteral(".doc");
    const QString path = lists_folder + u'/' + file_name;
    const zp::Result<std::optional<QByteArray>> read =
        zp::Read_Placed_File(lists_folder, file_name, Max_Group_List_Bytes);
    if (!read)
        return {std::nullopt, Problem(group, path, read.Message())};
    if (!read.Value())
        return {std::nullopt, Problem(group, path, QStringLiteral("нет такого файла")), true};
    const QByteArray &bytes = *read.Value();
    if (bytes.size() > Max_Group_List_Bytes)
        return {std::nullopt, Problem(group, path, Too_Large())};
    return {Group_List_Names(bytes), {}};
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
