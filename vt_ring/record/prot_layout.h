// The protocol record: 256 bytes with the fields at fixed offsets, read and written byte by
// byte as the file holds it; short texts are a length byte and up to the field's capacity
// of cp1251 characters. Without Qt: the writer program checks records with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

inline constexpr size_t Prot_Rec_Size = sizeof(Prot_Rec);

// The largest protocol any reader takes: 64 Ki records (16 MiB), years of daily training and
// testing of one student. A bigger file is not a student's protocol, and no reader spends
// memory or time on it.
inline constexpr uint64_t Max_Protocol_Records = 65536;
inline constexpr uint64_t Max_Protocol_Size = Max_Protocol_Records * Prot_Rec_Size;

// The mode texts as the records hold them, in cp1251.
inline constexpr std::string_view Regim_Training_Cp1251 = "\xD2\xF0\xE5\xED\xE8\xF0\xEE\xE2\xEA\xE0";
inline constexpr std::string_view Regim_Testing_Cp1251 = "\xD2\xE5\xF1\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5";

// The text of a short field: exactly min(length byte, capacity) bytes; field points at the
// length byte of a field of capacity characters (capacity + 1 bytes).
inline std::string_view Short_Bytes(const uint8_t *field, size_t capacity)
{
    const size_t n = field[0] < capacity ? field[0] : capacity;
    return {reinterpret_cast<const char *>(field + 1), n};
}

} // namespace vt
