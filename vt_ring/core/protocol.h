// The student's protocol file "Report/<name>.pkd": a plain sequence of 256-byte records,
// record 0 with the student's data, then one record per answer, appended across runs.
#pragma once

#include "prot_name.h"
#include "prot_record.h"

#include "zp_shared_file.h"

#include <QString>

#include <chrono>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace vt {

// Every failure of the file operations: what() is Russian UTF-8 with the file (shortened
// in the middle when long) and the cause, e.g.
// "Ошибка записи протокола Report/Иванов.pkd: Нет места на устройстве".
class Protocol_Error : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// Protocol files lie in a folder every computer of a lab shares and any student can write
// to: every operation goes through zp::Shared_File, writers holding its lock exclusively
// from finding the size to the end of the flush, readers shared while they read. A lock
// not granted within lock_wait fails the operation.

// Writes rec right after the last whole record (a cut tail is overwritten) and flushes it
// to the disk. A file without a whole record (new, or left empty by a failed first
// answer) is new: `first` goes before the answer as record 0, in the same write. When
// the write or the flush fails, the file is cut back to where the write began before the
// error is thrown, so that a retry records the answer once.
// If_Missing::Create makes the folder (one level) and the file when they are missing, as
// the first answer of a run does; If_Missing::Fail treats a missing file as an error.
enum class If_Missing { Fail, Create };
void Append_Answer(const QString &path, const Prot_Rec &first, const Prot_Rec &rec, If_Missing missing,
                   std::chrono::milliseconds lock_wait = zp::Default_Lock_Wait);

// Calls visit for each whole record from record 0 in order until visit returns false or
// the file ends. Throws Protocol_Error when the file cannot be opened or read, or a cut
// last record is met (after the whole records before it were visited).
void Read_Protocol(const QString &path, const std::function<bool(const Prot_Rec &)> &visit,
                   std::chrono::milliseconds lock_wait = zp::Default_Lock_Wait);
// The same, handing visit the whole records a block at a time (large blocks, so that a
// scan of a file that grows for years costs little more than reading it).
void Read_Protocol_Blocks(const QString &path, const std::function<bool(std::span<const Prot_Rec>)> &visit,
                          std::chrono::milliseconds lock_wait = zp::Default_Lock_Wait);

} // namespace vt
