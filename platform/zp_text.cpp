#include "zplatform.h"

#include <array>

namespace {

// Code page 1251, bytes 0x80..0xFF; the bytes below are ASCII. 0x98 is not assigned.
constexpr char16_t Undefined = 0xFFFD;
// Laid out by hand: sixteen code points a row, as the code page is laid out.
// clang-format off
constexpr std::array<char16_t, 128> Cp1251High = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    Undefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0: А..Я, 0xE0: а..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

char cp1251ByteOf(char16_t unit)
{
    if (unit < 0x80)
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < Cp1251High.size(); ++i) {
        if (Cp1251High[i] == unit && unit != Undefined)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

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
        *out++ = code < 0x80 ? QChar(code) : QChar(Cp1251High[code - 0x80]);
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
        bytes.append(cp1251ByteOf(unit.unicode()));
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
