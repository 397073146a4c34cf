// Shared files on Linux: open(2) with O_NOFOLLOW and O_NONBLOCK, fcntl(2) record locks.
#include "zp_shared_file.h"

#include "zplatform.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zp {
namespace {

// The lock byte: far past the end of any real file, and within the offsets every file
// system and network share takes.
constexpr off_t Lock_Byte = off_t(1) << 62;

int Fd(intptr_t handle) { return int(handle); }

} // namespace

bool Shared_File::Open_Handle(const QString &path, Access access)
{
    int folder_error = 0;
    if (access == Access::Create && ::mkdir(QFile::encodeName(QFileInfo(path).path()).constData(), 0777) < 0
        && errno != EEXIST)
        folder_error = errno;
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (access == Access::Read ? O_RDONLY : O_RDWR);
    if (access == Access::Create)
        flags |= O_CREAT;
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        Handle_ = fd;
        return true;
    }
    const int err = errno;
    if (err == ENOENT && folder_error != 0)
        return Fail(Folder_Failed(path, System_Error_Text(folder_error)));
    return Fail(Open_Error_Text(path, err), err == ENOENT);
}

bool Shared_File::Check_Regular()
{
    struct stat st;
    if (::fstat(Fd(Handle_), &st) < 0)
        return Fail_Closing(System_Error_Text(errno));
    // O_NONBLOCK may stay: reads and writes of a regular file do not wait on it, and no one
    // locks the bytes it reads and writes.
    if (!S_ISREG(st.st_mode))
        return Fail_Closing(Not_Regular_File_Text(st.st_mode));
    Opened_Size_ = uint64_t(st.st_size);
    return true;
}

Shared_File::Lock_Try Shared_File::Try_Lock(Lock lock)
{
    struct flock range {};
    range.l_type = lock == Lock::Shared ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = Lock_Byte;
    range.l_len = 1;
    if (::fcntl(Fd(Handle_), F_SETLK, &range) == 0)
        return Lock_Try::Taken;
    if (errno == EAGAIN || errno == EACCES || errno == EINTR)
        return Lock_Try::Busy;
    Fail(System_Error_Text(errno));
    return Lock_Try::Failed;
}

std::optional<size_t> Shared_File::Read_At(void *data, size_t n, uint64_t offset)
{
    auto *p = static_cast<char *>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(Fd(Handle_), p + done, n - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Fail(System_Error_Text(errno));
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    return done;
}

bool Shared_File::Write_At(const void *data, size_t n, uint64_t offset)
{
    const auto *p = static_cast<const char *>(data);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(Fd(Handle_), p + done, n - done, off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return Fail(System_Error_Text(errno));
        done += size_t(put);
    }
    return true;
}

bool Shared_File::Flush() { return ::fsync(Fd(Handle_)) == 0 || Fail(System_Error_Text(errno)); }

// As far as the system lets it: the caller is already failing with the cause that matters.
void Shared_File::Cut_To(uint64_t size) noexcept
{
    if (::ftruncate(Fd(Handle_), off_t(size)) == 0)
        ::fsync(Fd(Handle_));
}

// Closing releases the lock.
void Shared_File::Close() noexcept
{
    if (Handle_ >= 0)
        ::close(Fd(Handle_));
    Handle_ = -1;
    Locked_ = Lock::None;
}

} // namespace zp
