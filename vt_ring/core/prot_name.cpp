#include "prot_name.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStringList>

namespace vt {
namespace {

bool Is_Hex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

bool Is_Device_Name(const QString &name)
{
    // Windows takes the part before the first dot, without its trailing blanks.
    QString base = name.section(u'.', 0, 0);
    while (base.endsWith(u' '))
        base.chop(1);
    base = base.toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                        QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) && base.at(3) >= u'1'
        && base.at(3) <= u'9';
}

void Append_Escape(QString &out, QChar c)
{
    out += u'%';
    out += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
}

} // namespace

QString Safe_File_Name(const QString &name)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    const qsizetype last = name.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = name.at(i);
        // A dot or blank at the end of the name stays: ".pkd" follows it, so it never ends a
        // file name, and names like "Иванов И.И." keep the files they have.
        const bool escape = reserved.contains(c) || c.category() == QChar::Other_Control
            || (c == u'%' && i + 2 <= last && Is_Hex(name.at(i + 1)) && Is_Hex(name.at(i + 2)))
            || (i == 0 && Is_Device_Name(name));
        if (escape)
            Append_Escape(safe, c);
        else
            safe += c;
    }

    // 255 bytes is the longest file name of the usual file systems (UTF-8 bytes here,
    // UTF-16 units on Windows, never more than the bytes), ".pkd" included.
    constexpr size_t Max_Bytes = 255 - 4;
    if (size_t(safe.toUtf8().size()) <= Max_Bytes)
        return safe;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    const QString marker = QStringLiteral("%7E");
    const size_t budget = Max_Bytes - size_t(marker.size() + digest.size());
    qsizetype cut = 0;
    size_t bytes = 0;
    while (cut < safe.size()) {
        const char16_t u = safe.at(cut).unicode();
        const bool pair = safe.at(cut).isHighSurrogate() && cut + 1 < safe.size();
        const size_t n = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + n > budget)
            break;
        bytes += n;
        cut += pair ? 2 : 1;
    }
    // Never half an escape.
    for (qsizetype back = 1; back <= 2 && cut - back >= 0; ++back)
        if (safe.at(cut - back) == u'%' && cut - back + 2 < safe.size() && Is_Hex(safe.at(cut - back + 1))
            && Is_Hex(safe.at(cut - back + 2))) {
            cut -= back;
            break;
        }
    return safe.left(cut) + marker + digest;
}

QString Name_Of_File(const QString &file_name)
{
    QString name;
    name.reserve(file_name.size());
    for (qsizetype i = 0; i < file_name.size(); ++i) {
        const QChar c = file_name.at(i);
        if (c != u'%' || i + 2 >= file_name.size() || !Is_Hex(file_name.at(i + 1)) || !Is_Hex(file_name.at(i + 2))) {
            name += c;
            continue;
        }
        const char16_t code = char16_t(file_name.mid(i + 1, 2).toUShort(nullptr, 16));
        // Only a digest follows the marker of a shortened name: '~' itself is never escaped.
        if (code == u'~')
            return name + QChar(0x2026);
        name += QChar(code);
        i += 2;
    }
    return name;
}

QString Protocol_Path(const QString &name)
{
    return QDir::toNativeSeparators(QStringLiteral("Report/") + Safe_File_Name(name) + QStringLiteral(".pkd"));
}

} // namespace vt
