/*
 * Reads and writes fixed-size cp1251 text fields made of one length byte and capacity bytes of
 * text. Writing cuts the text at capacity and zero-fills the rest, so equal texts store equal
 * bytes.
 */
#include "prot_record.h"

#include "zplatform.h"

#include <algorithm>
#include <cstring>

namespace vt {

void Set_Short(uint8_t *field, size_t capacity, const QString &text)
{
    const QByteArray bytes = zp::To_Cp1251(text);
    const size_t n = std::min<size_t>(size_t(bytes.size()), capacity);
    field[0] = uint8_t(n);
    std::memcpy(field + 1, bytes.constData(), n);
    std::memset(field + 1 + n, 0, capacity - n);
}

QString Get_Short(const uint8_t *field, size_t capacity)
{
    // Clamping a stored length above capacity keeps a damaged length byte from reading past the
    // field.
    const size_t n = std::min<size_t>(field[0], capacity);
    return zp::From_Cp1251(QByteArrayView(field + 1, qsizetype(n)));
}

bool Short_Equals(const uint8_t *field, size_t capacity, const QByteArray &text)
{
    const size_t n = std::min<size_t>(field[0], capacity);
    return n == size_t(text.size()) && std::memcmp(field + 1, text.constData(), n) == 0;
}

// For example, a count of 300 is stored as 255.
uint8_t Count_Byte(uint32_t count) { return uint8_t(std::min<uint32_t>(count, 255)); }

} // namespace vt
