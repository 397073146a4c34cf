// The protocol record: 256 bytes with the fields at fixed offsets, read and written byte by
// byte as the file holds it; short texts are a length byte and up to the field's capacity
// of cp1251 characters.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vt {

struct Prot_Rec {
    uint8_t No, Diag, Sch, Que, Mark, Good, Crank, Reserved1;
    uint8_t Time[9];
    uint8_t Name[18];
    uint8_t Date[9];
    uint8_t Group[10];
    uint8_t Regim[13];
    uint8_t Marks[65]; // Marks[k-1] = marker k
    uint8_t Reserved2[124];
};
static_assert(sizeof(Prot_Rec) == 256);
static_assert(offsetof(Prot_Rec, Crank) == 6);
static_assert(offsetof(Prot_Rec, Time) == 8);
static_assert(offsetof(Prot_Rec, Name) == 17);
static_assert(offsetof(Prot_Rec, Date) == 35);
static_assert(offsetof(Prot_Rec, Group) == 44);
static_assert(offsetof(Prot_Rec, Regim) == 54);
static_assert(offsetof(Prot_Rec, Marks) == 67);
static_assert(offsetof(Prot_Rec, Reserved2) == 132);

constexpr size_t Prot_Rec_Size = sizeof(Prot_Rec);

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
