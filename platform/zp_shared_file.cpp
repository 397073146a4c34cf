// What opening, locking and writing a shared file do alike on every system; the calls to the
// system are in zp_shared_file_posix.cpp and zp_shared_file_windows.cpp.
#include "zp_shared_file.h"

#include "zplatform.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <thread>

namespace zp {

bool Shared_File::Open(const QString &path, Access access, Lock lock, std::chrono::milliseconds lock_wait)
{
    Close();
    Error_.clear();
    Missing_ = false;
    Busy_ = false;
    if (!Open_Handle(path, access))
        return false;
    // Whatever it is, the lock is taken without waiting on the file, and the one look at the
    // file after it tells its kind and, under the lock, its size.
    if (lock != Lock::None && !Take_Lock(lock, lock_wait))
        return false;
    return Check_Regular();
}

bool Shared_File::Write_Flushed(const void *data, size_t n, uint64_t offset)
{
    if (Write_At(data, n, offset) && Flush())
        return true;
    Cut_To(offset);
    return false;
}

// Waits a little for the lock, checking often at first: another computer holds it only for
// one write and its flush, or one read.
bool Shared_File::Take_Lock(Lock lock, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        switch (Try_Lock(lock)) {
        case Lock_Try::Taken: Locked_ = lock; return true;
        case Lock_Try::Failed: return Fail_Closing(Error_);
        case Lock_Try::Busy: break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Fail_Closing(QStringLiteral("файл занят: другой компьютер записывает или читает его дольше %1 с")
                             .arg(QLocale(QLocale::Russian).toString(double(wait.count()) / 1000)));
            Busy_ = true;
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{10});
    }
}

bool Shared_File::Fail(const QString &reason, bool missing)
{
    Error_ = reason;
    Missing_ = missing;
    Busy_ = false;
    return false;
}

bool Shared_File::Fail_Closing(const QString &reason)
{
    Close();
    return Fail(reason);
}

QString Shared_File::Folder_Failed(const QString &path, const QString &reason)
{
    return QStringLiteral("не удалось создать папку %1: %2").arg(Elide_Middle(QFileInfo(path).path()), reason);
}

} // namespace zp
