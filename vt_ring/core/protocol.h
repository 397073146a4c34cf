// The student's protocol file "Report/<name>.pkd": a plain sequence of 256-byte records,
// record 0 with the student's data, then one record per answer, appended across runs.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vt {

// Short texts are a length byte and up to the field's capacity of cp1251 characters.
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

// A wide counter in a byte field: saturates at 255.
uint8_t Count_Byte(uint32_t count);

// "Report/<safe name>.pkd" with the platform's separators.
QString Protocol_Path(const QString &name);
// / \ : * ? " < > | and control characters become "_", so a name never leaves "Report".
QString Safe_File_Name(const QString &name);

// what() is Russian UTF-8 with the path and the system's reason, e.g.
// "Ошибка записи протокола Report/Иванов.pkd: Нет места на устройстве".
class Protocol_Error : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// Creates the folder of path (one level; its result is ignored: a failure shows when the
// file is created), then the file with first as record 0, flushed to the disk. A file
// another process created meanwhile and that holds a whole record already is left as it
// is; a file without a whole record gets record 0.
void Create_Protocol(const QString &path, const Prot_Rec &first);

// Writes rec right after the last whole record (a cut tail is overwritten) under an
// exclusive lock on the file, and flushes it to the disk before returning. A missing file
// is not created: Protocol_Error.
void Append_Answer(const QString &path, const Prot_Rec &rec);

// Calls visit for each whole record from record 0 in order until visit returns false or
// the file ends. Throws Protocol_Error when the file cannot be opened or read, or a cut
// last record is met (after the whole records before it were visited).
void Read_Protocol(const QString &path, const std::function<bool(const Prot_Rec &)> &visit);

// Every whole record of the file into records (its old content replaced), read in one go:
// the journal reads whole folders of protocols. records keeps its capacity between calls,
// so a caller reading many files reuses one buffer. Throws Protocol_Error when the file
// cannot be opened or read (records then empty), or a cut last record is met (records
// then holds the whole records before it).
void Read_All_Records(const QString &path, std::vector<Prot_Rec> &records);

// The same-day retest rule's scan: true at the first record whose Date equals today and
// whose Regim is exactly "Тестирование" (reading nothing after it); false when there is
// none, and false on any read failure.
bool Tested_Today(const QString &path, const QString &today);

// The review's read: record 0 and the last min(max_candidates, n - 1) answer records,
// read from the end, so that the cost does not grow with the file. Throws Protocol_Error
// when the file cannot be opened or read, or its length is not a whole number of records.
// An empty file gives no first record and no answers.
struct Review_Read {
    bool Has_First = false;
    Prot_Rec First{};
    std::vector<Prot_Rec> Candidates;
};
Review_Read Read_Review_Tail(const QString &path, size_t max_candidates = 200);

// All candidates in training; in testing those with Date == today and Regim exactly
// "Тестирование". File order is kept.
std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training,
                                    const QString &today);

} // namespace vt
