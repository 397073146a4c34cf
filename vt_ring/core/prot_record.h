// The protocol record's texts as the program shows them: the layout is in prot_layout.h.
#pragma once

#include "prot_layout.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vt {

// The mode texts as the records hold them.
inline const QString Regim_Training = QStringLiteral("Тренировка");
inline const QString Regim_Testing = QStringLiteral("Тестирование");

// field points at the length byte of a field of capacity characters (capacity + 1 bytes).
// Stores the first capacity characters in cp1251 and zeroes the unused rest.
void Set_Short(uint8_t *field, size_t capacity, const QString &text);
// Exactly min(length byte, capacity) characters.
QString Get_Short(const uint8_t *field, size_t capacity);
// Whether the field holds exactly the cp1251 bytes text, compared without decoding.
bool Short_Equals(const uint8_t *field, size_t capacity, const QByteArray &text);

// A wide counter in a byte field: saturates at 255.
uint8_t Count_Byte(uint32_t count);

} // namespace vt
