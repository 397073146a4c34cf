// The student's protocol file "Report/<name>.pkd": a plain sequence of 256-byte records,
// record 0 with the student's data, then one record per answer, appended across runs.
#pragma once

#include <QDate>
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
// The name as a file name that never leaves "Report" and that no other name shares. A
// name that is safe already is kept as it is. Otherwise / \ : * ? " < > |, control
// characters (NUL among them), the first letter of a Windows device name (CON, NUL, COM1,
// ...) and a '%' that would read as an escape become %XX,
// the character's code in hex; so "a/b" is "a%2Fb" and "a_b" stays. A name whose file
// name would pass the file systems' 255-byte limit keeps its start and gets a digest of
// the whole name after "%7E", an escape that no other name's file name holds.
QString Safe_File_Name(const QString &name);
// The name a protocol's file name (without ".pkd") stands for: Safe_File_Name undone, and
// "…" where a long name was cut for its digest.
QString Name_Of_File(const QString &file_name);

// Every failure of the file operations: what() is Russian UTF-8 with the file (shortened
// in the middle when long) and the cause, e.g.
// "Ошибка записи протокола Report/Иванов.pkd: Нет места на устройстве".
class Protocol_Error : public std::runtime_error {
public:
    enum class Cause { Missing, Cut_Record, Other };
    Protocol_Error(const std::string &what, Cause cause) : runtime_error(what), Why(cause) {}
    Cause Why;
};

// Whether anything stands at path: a file, or something a file could not be opened
// through (a link, a folder), which the operations below then name in their error.
bool Protocol_Exists(const QString &path);

// Protocol files lie in a folder every computer of a lab shares and any student can write
// to. Every operation opens the file without following a link and without waiting on it,
// works only on a regular file, and coordinates with other computers through a lock on
// one byte far past the end of any real file: never on the records themselves, since on
// network shares such locks are mandatory and would fail another computer's read.
// Writers hold it exclusively from finding the size to the end of the flush, readers
// shared while they read; a lock not granted within a few seconds fails the operation.

// Writes rec right after the last whole record (a cut tail is overwritten) and flushes it
// to the disk. A file without a whole record (new, or left empty by a failed first
// answer) is new: `first` goes before the answer as record 0, in the same write. When
// the write or the flush fails, the file is cut back to where the write began before the
// error is thrown, so that a retry records the answer once.
// If_Missing::Create makes the folder (one level) and the file when they are missing, as
// the first answer of a run does; If_Missing::Fail treats a missing file as an error.
enum class If_Missing { Fail, Create };
void Append_Answer(const QString &path, const Prot_Rec &first, const Prot_Rec &rec, If_Missing missing);

// Calls visit for each whole record from record 0 in order until visit returns false or
// the file ends. Throws Protocol_Error when the file cannot be opened or read, or a cut
// last record is met (after the whole records before it were visited).
void Read_Protocol(const QString &path, const std::function<bool(const Prot_Rec &)> &visit);
// Every whole record of the file into records (its old content replaced), read in one go
// under the readers' lock: the journal reads whole folders of protocols. records keeps its
// capacity between calls, so a caller reading many files reuses one buffer. Throws
// Protocol_Error when the file cannot be opened or read (records then empty), or a cut
// last record is met (records then holds the whole records before it).
void Read_All_Records(const QString &path, std::vector<Prot_Rec> &records);

// The same-day retest rule's scan: Tested at the first record whose Date is today
// ("dd.MM.yy", or, written under another locale by earlier versions, two-digit fields
// day-month-year, month-day-year or year-month-day around another separator than a dot) and
// whose Regim is exactly "Тестирование" (reading nothing after it). A missing file, or one
// whose whole records hold no such record before a cut last one, is not Tested and no
// Problem. Any other failure is a Problem: the message that tells what is wrong.
struct Retest_Check {
    bool Tested = false;
    QString Problem;
};
Retest_Check Check_Retest(const QString &path, const QDate &today);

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

// All candidates in training; in testing those whose Date is today and whose Regim is
// exactly "Тестирование". File order is kept.
std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training,
                                    const QDate &today);

} // namespace vt
