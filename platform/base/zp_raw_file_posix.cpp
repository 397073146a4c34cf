// Files of the data folder on Linux: openat(2) with O_NOFOLLOW, fcntl(2) record locks.
#include "zp_raw_file.h"

#include "zp_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zp {
namespace {

// The lock byte of zp::Shared_File: far past the end of any real file.
constexpr off_t Lock_Byte = off_t(1) << 62;

// Gives the Russian reason for an opened name that is not a regular file, chosen by the file's
// kind.
std::string Not_Regular_Text(mode_t mode)
{
    if (S_ISDIR(mode))
        return "Это каталог, а не обычный файл";
    if (S_ISFIFO(mode))
        return "Это канал (FIFO), а не обычный файл";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Это устройство, а не обычный файл";
    return "Это не обычный файл";
}

// Opens a directory relative to parent, without following a link at the last part of the path, and
// retries when a signal interrupts the call. O_DIRECTORY makes a non-directory fail. The result is
// -1 with errno set on failure.
int Open_Folder_At(int parent, const char *path)
{
    int fd;
    do
        fd = ::openat(parent, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

// A moved-from folder holds -1, so it closes nothing.
Folder::~Folder()
{
    if (Handle_ >= 0)
        ::close(int(Handle_));
}

bool Folder::Open(const std::string &path, std::string &why)
{
    // AT_FDCWD resolves a relative path from the current directory; O_NOFOLLOW guards only the
    // last part of the path.
    const int fd = Open_Folder_At(AT_FDCWD, path.c_str());
    if (fd < 0) {
        why = System_Error_Text(errno);
        return false;
    }
    Handle_ = fd;
    Path_ = path;
    return true;
}

bool Folder::Open_Inside(const Folder &parent, const std::string &name, std::string &why)
{
    int fd = Open_Folder_At(int(parent.Handle()), name.c_str());
    // Only a missing name is created; any other failure, such as ELOOP for a link, is reported as
    // it is.
    if (fd < 0 && errno == ENOENT) {
        // The set-group-id bit makes what is made inside belong to the folder's group.
        if (::mkdirat(int(parent.Handle()), name.c_str(), 02770) == 0 || errno == EEXIST) {
            fd = Open_Folder_At(int(parent.Handle()), name.c_str());
            if (fd >= 0)
                ::fchmod(fd, 02770);
        }
    }
    if (fd < 0) {
        why = System_Error_Text(errno);
        return false;
    }
    Handle_ = fd;
    Path_ = parent.Path() + "/" + name;
    return true;
}

bool Raw_File::Open(const Folder &folder, const std::string &name, bool create, Lock lock,
                    std::chrono::milliseconds wait)
{
    // Any file held before is closed first, so one object can be opened again.
    Close();
    Error_.clear();
    Missing_ = false;
    // O_NONBLOCK keeps a FIFO planted at the name from blocking the open; the fstat below then
    // rejects it.
    int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (create)
        flags |= O_CREAT;
    int fd;
    do
        fd = ::openat(int(folder.Handle()), name.c_str(), flags, 0660);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail(System_Error_Text(errno), errno == ENOENT);
    Handle_ = fd;

    struct flock range {};
    range.l_type = lock == Lock::Shared ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    // Locks the single byte at Lock_Byte rather than the file's contents, so the lock matches
    // zp::Shared_File.
    range.l_start = Lock_Byte;
    range.l_len = 1;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    // F_SETLK never waits, so the loop retries after pauses of 1, 2, 4, 8 and then 10 ms until the
    // deadline passes.
    while (::fcntl(fd, F_SETLK, &range) != 0) {
        // EAGAIN and EACCES mean another process holds a conflicting lock; EINTR is a signal.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return Fail(System_Error_Text(errno));
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail("файл занят: другой компьютер записывает или читает его слишком долго");
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{10});
    }
    // The check runs on the locked descriptor itself, so its answer is about the very file that
    // was locked.
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Fail(System_Error_Text(errno));
    if (!S_ISREG(st.st_mode))
        return Fail(Not_Regular_Text(st.st_mode));
    // The size is taken while the lock is held.
    Opened_Size_ = uint64_t(st.st_size);
    return true;
}

std::optional<size_t> Raw_File::Read_At(void *data, size_t n, uint64_t offset)
{
    auto *p = static_cast<char *>(data);
    size_t done = 0;
    while (done < n) {
        // pread leaves the file offset alone; after a short read, the loop continues at the next
        // offset.
        const ssize_t got = ::pread(int(Handle_), p + done, n - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Error_ = System_Error_Text(errno);
            return std::nullopt;
        }
        // A read of 0 bytes means the file ended, so the count comes back short.
        if (got == 0)
            break;
        done += size_t(got);
    }
    return done;
}

bool Raw_File::Write_Flushed(const void *data, size_t n, uint64_t offset)
{
    const auto *p = static_cast<const char *>(data);
    size_t done = 0;
    int error = 0;
    while (done < n && error == 0) {
        const ssize_t put = ::pwrite(int(Handle_), p + done, n - done, off_t(offset + done));
        // EINTR retries the write; any other error stops the loop and skips the sync.
        if (put < 0 && errno != EINTR)
            error = errno;
        else if (put > 0)
            done += size_t(put);
    }
    if (error == 0 && ::fdatasync(int(Handle_)) != 0)
        error = errno;
    if (error == 0)
        return true;
    Error_ = System_Error_Text(error);
    // As far as the system lets it: the cause that matters is already said.
    if (::ftruncate(int(Handle_), off_t(offset)) == 0)
        ::fdatasync(int(Handle_));
    return false;
}

bool Raw_File::Cut_To(uint64_t size)
{
    // errno comes from whichever of the two calls failed.
    if (::ftruncate(int(Handle_), off_t(size)) == 0 && ::fdatasync(int(Handle_)) == 0)
        return true;
    Error_ = System_Error_Text(errno);
    return false;
}

void Raw_File::Close() noexcept
{
    if (Handle_ >= 0)
        ::close(int(Handle_));
    Handle_ = -1;
}

bool Raw_File::Fail(std::string why, bool missing)
{
    // Closing releases the fcntl lock as well, so a failed Open holds neither a handle nor a lock.
    Close();
    Error_ = std::move(why);
    Missing_ = missing;
    return false;
}

} // namespace zp
