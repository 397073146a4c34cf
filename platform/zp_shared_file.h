// Files in the folder every computer of a lab shares and any student can write to: the
// protocols and the group lists. A planted link, pipe or device must neither lead the
// program to another student's file nor keep it waiting, so a file is opened without
// following a link and without waiting on it, and used only when what was opened is a
// regular file: the check looks at the opened file, never at the path before the opening,
// so nothing can be swapped in between.
//
// Computers coordinate through a lock on one byte far past the end of any real file, never
// on the data itself: on network shares byte-range locks are mandatory and would fail
// another computer's read of the locked bytes. Readers hold it shared, writers exclusively;
// it goes with the file when the file is closed.
#pragma once

#include "zp_export.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zp {

// How long an opening waits for the lock by default: another computer holds it only for one
// write and its flush, or one read. Outside the exported class, so that every module has the
// constant itself rather than importing it from the library (which Windows would have to).
inline constexpr std::chrono::milliseconds Default_Lock_Wait{3000};

class ZP_API Shared_File {
public:
    // Read opens for reading; Write for reading and writing; Create as Write, making the
    // file, and its folder one level up, when they are missing.
    enum class Access { Read, Write, Create };
    enum class Lock { None, Shared, Exclusive };

    Shared_File() = default;
    Shared_File(const Shared_File &) = delete;
    Shared_File &operator=(const Shared_File &) = delete;
    ~Shared_File() { Close(); }

    // Opens path, takes the lock (waiting at most lock_wait for another computer to let it
    // go), then checks that the opened file is a regular one and notes its size. False when
    // a step fails: Error() says why, Missing() whether nothing stood at the path. A file
    // opened before is closed first.
    bool Open(const QString &path, Access access, Lock lock, std::chrono::milliseconds lock_wait = Default_Lock_Wait);

    // The size when the file was opened: under the exclusive lock what a writer appends to,
    // as no other writer changes it while the lock is held.
    uint64_t Opened_Size() const { return Opened_Size_; }
    // Reads up to n bytes at offset, fewer only where the file ends; nullopt with Error() set.
    std::optional<size_t> Read_At(void *data, size_t n, uint64_t offset);
    // Writes n bytes at offset and puts them on the disk. When the write or the flush fails,
    // the file is cut back to offset before false is returned: network shares report write
    // errors only at the flush, after the bytes may have reached the file, and a retry must
    // not find them there twice.
    bool Write_Flushed(const void *data, size_t n, uint64_t offset);
    void Close() noexcept;

    // Why the last failing operation failed, in Russian as the student or the lab's
    // administrator reads it.
    const QString &Error() const { return Error_; }
    // Whether the last failing Open found nothing at the path.
    bool Missing() const { return Missing_; }
    // Whether the last failing Open gave up because another holder kept the lock past the
    // wait: a caller with many files tries the others and comes back to this one.
    bool Busy() const { return Busy_; }

private:
    enum class Lock_Try { Taken, Busy, Failed };

    // The parts of Open and Write_Flushed that differ between the systems; each failing
    // one has set Error_ and closed what it opened.
    bool Open_Handle(const QString &path, Access access);
    bool Check_Regular();
    Lock_Try Try_Lock(Lock lock);
    bool Take_Lock(Lock lock, std::chrono::milliseconds wait);
    bool Write_At(const void *data, size_t n, uint64_t offset);
    bool Flush();
    void Cut_To(uint64_t size) noexcept;

    bool Fail(const QString &reason, bool missing = false);
    bool Fail_Closing(const QString &reason);
    // The reason for a Create that found no folder to make the file in.
    static QString Folder_Failed(const QString &path, const QString &reason);

    // The file descriptor, or on Windows the handle; -1 when closed.
    intptr_t Handle_ = -1;
    Lock Locked_ = Lock::None;
    uint64_t Opened_Size_ = 0;
    QString Error_;
    bool Missing_ = false;
    bool Busy_ = false;
};

} // namespace zp
