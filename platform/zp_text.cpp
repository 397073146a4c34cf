#include "zplatform.h"

#include "zp_cp1251.h"

namespace {

std::optional<QDate> &Today_Override()
{
    static std::optional<QDate> date;
    return date;
}

} // namespace

namespace zp {

QString From_Cp1251(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(char16_t(cp1251::Char_Of(code)));
    }
    return text;
}

QByteArray To_Cp1251(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A character outside the basic plane is one character, so one '?'.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        bytes.append(cp1251::Byte_Of(unit.unicode()));
    }
    return bytes;
}

QString Short_Date_Text(const QDate &date)
{
    // Fixed, whatever the locale: the computers of a lab may differ in theirs, and the
    // one-test-a-day rule compares these texts across them.
    return date.toString(QStringLiteral("dd.MM.yy"));
}

QDate Today() { return Today_Override().value_or(QDate::currentDate()); }

QString Today_Short_Date() { return Short_Date_Text(Today()); }

QString Elide_Middle(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    const qsizetype head = (max - 1) / 2;
    const qsizetype tail = max - 1 - head;
    // A cut between the two halves of a surrogate pair would leave half a character.
    qsizetype head_end = head;
    if (head_end > 0 && text.at(head_end - 1).isHighSurrogate())
        --head_end;
    qsizetype tail_start = text.size() - tail;
    if (tail_start < text.size() && text.at(tail_start).isLowSurrogate())
        ++tail_start;
    return text.left(head_end) + QChar(0x2026) + text.mid(tail_start);
}

void Set_Today_Override(std::optional<QDate> date) { Today_Override() = date; }

} // namespace zp
