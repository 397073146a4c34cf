// Files of the data folder on Windows: opened by the full path without following a reparse
// point at the file itself (the folders are the caller's own there), LockFileEx on the lock
// byte of zp::Shared_File.
#include "zp_raw_file.h"

#include "zp_system.h"

#include <windows.h>

#include <thread>

namespace zp {
namespace {

// The same byte as on Linux, so both systems lock the same range.
constexpr uint64_t Lock_Byte = uint64_t(1) << 62;

// Converts UTF-8 to UTF-16; the output is empty when the text is empty or MultiByteToWideChar
// rejects it.
std::wstring Wide(const std::string &text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

HANDLE Win(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

// Nothing to close, because a folder here holds only its path.
Folder::~Folder() = default;

// Accepts only a directory that is not itself a reparse point; Handle_ 0 marks the folder as
// opened.
bool Folder::Open(const std::string &path, std::string &why)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)
        || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        why = attributes == INVALID_FILE_ATTRIBUTES ? System_Error_Text(int(GetLastError())) : "Это не каталог";
        return false;
    }
    Path_ = path;
    Handle_ = 0;
    return true;
}

bool Folder::Open_Inside(const Folder &parent, const std::string &name, std::string &why)
{
    const std::string path = parent.Path() + "\\" + name;
    // The result is not checked: an existing folder makes the call fail, and Open then decides.
    CreateDirectoryW(Wide(path).c_str(), nullptr);
    return Open(path, why);
}

bool Raw_File::Open(const Folder &folder, const std::string &name, bool create, Lock lock,
                    std::chrono::milliseconds wait)
{
    Close();
    Error_.clear();
    Missing_ = false;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself instead of its target, and the
    // attribute check below rejects it. Sharing all access lets other processes open the file
    // while the byte lock coordinates them.
    const HANDLE h = CreateFileW(Wide(folder.Path() + "\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Missing() is set only for ERROR_FILE_NOT_FOUND.
        return Fail(System_Error_Text(int(error)), error == ERROR_FILE_NOT_FOUND);
    }
    Handle_ = reinterpret_cast<intptr_t>(h);
    OVERLAPPED at{};
    // The 64-bit lock offset is split into the low and high DWORDs of OVERLAPPED.
    at.Offset = DWORD(Lock_Byte);
    at.OffsetHigh = DWORD(Lock_Byte >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (lock == Lock::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The lock attempt fails at once instead of waiting, so it is retried every 10 ms; once the
    // deadline passes, the file is reported busy.
    while (!LockFileEx(h, flags, 0, 1, 0, &at)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail("файл занят: другой компьютер записывает или читает его слишком долго");
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return Fail(System_Error_Text(int(GetLastError())));
    // A directory or a reparse point is refused even after it was opened and locked.
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return Fail("Это не обычный файл");
    // Joins the two 32-bit halves of the size.
    Opened_Size_ = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

std::optional<size_t> Raw_File::Read_At(void *data, size_t n, uint64_t offset)
{
    auto *p = static_cast<char *>(data);
    size_t done = 0;
    while (done < n) {
        OVERLAPPED at{};
        // Each chunk sets its own offset, so the read never depends on the file pointer.
        at.Offset = DWORD(offset + done);
        at.OffsetHigh = DWORD((offset + done) >> 32);
        DWORD got = 0;
        // Each request is capped at 1 GiB so that its count fits a DWORD.
        const DWORD ask = DWORD(std::min<size_t>(n - done, 1 << 30));
        if (!ReadFile(Win(Handle_), p + done, ask, &got, &at)) {
            // A read at or past the end with an explicit offset reports ERROR_HANDLE_EOF, which
            // counts as the end of the file.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            Error_ = System_Error_Text(int(GetLastError()));
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool Raw_File::Write_Flushed(const void *data, size_t n, uint64_t offset)
{
    const auto *p = static_cast<const char *>(data);
    size_t done = 0;
    bool ok = true;
    while (ok && done < n) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset + done);
        at.OffsetHigh = DWORD((offset + done) >> 32);
        DWORD put = 0;
        // A write that puts 0 bytes counts as a failure, so the loop cannot spin.
        ok = WriteFile(Win(Handle_), p + done, DWORD(std::min<size_t>(n - done, 1 << 30)), &put, &at) && put > 0;
        done += put;
    }
    if (ok && FlushFileBuffers(Win(Handle_)))
        return true;
    // The error text comes from whichever call failed last.
    Error_ = System_Error_Text(int(GetLastError()));
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    // Cuts the file back to offset by moving the pointer and ending the file there, then flushes
    // if that worked.
    if (SetFilePointerEx(Win(Handle_), to, nullptr, FILE_BEGIN) && SetEndOfFile(Win(Handle_)))
        FlushFileBuffers(Win(Handle_));
    return false;
}

bool Raw_File::Cut_To(uint64_t size)
{
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(size);
    // Succeeds only when the move, the truncation and the flush all succeed.
    if (SetFilePointerEx(Win(Handle_), to, nullptr, FILE_BEGIN) && SetEndOfFile(Win(Handle_))
        && FlushFileBuffers(Win(Handle_)))
        return true;
    Error_ = System_Error_Text(int(GetLastError()));
    return false;
}

void Raw_File::Close() noexcept
{
    if (Handle_ != -1)
        CloseHandle(Win(Handle_));
    Handle_ = -1;
}

bool Raw_File::Fail(std::string why, bool missing)
{
    // Closing the handle also drops the LockFileEx lock.
    Close();
    Error_ = std::move(why);
    Missing_ = missing;
    return false;
}

} // namespace zp
