// Shared files on Windows: CreateFileW on the link itself (FILE_FLAG_OPEN_REPARSE_POINT),
// LockFileEx byte-range locks.
#include "zp_shared_file.h"

#include "zplatform.h"

#include <QFileInfo>

#include <windows.h>

#include <algorithm>

namespace zp {
namespace {

// The lock byte: far past the end of any real file, and within the offsets every file
// system and network share takes.
constexpr uint64_t Lock_Byte = uint64_t(1) << 62;

// Handle_ keeps the HANDLE's bits as an integer. INVALID_HANDLE_VALUE is never stored, because
// Open_Handle checks for it first, so -1 can mean closed.
HANDLE Handle_Of(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// QString holds UTF-16 and wchar_t is 16 bits on Windows. The pointer lives only as long as text,
// so every call passes it within one expression.
const wchar_t *Wide(const QString &text) { return reinterpret_cast<const wchar_t *>(text.utf16()); }

// Splits a 64-bit offset into the two 32-bit halves that OVERLAPPED carries. For example,
// Lock_Byte (2^62) gives Offset 0 and OffsetHigh 0x40000000.
OVERLAPPED At(uint64_t offset)
{
    OVERLAPPED ov{};
    ov.Offset = DWORD(offset);
    ov.OffsetHigh = DWORD(offset >> 32);
    return ov;
}

// A missing folder also means nothing stands at the path.
bool Is_Missing(DWORD err) { return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND; }

// 0 when the folder was made or is there already.
DWORD Make_Folder(const QString &folder)
{
    // Makes one level only; a missing parent fails with its error.
    if (CreateDirectoryW(Wide(folder), nullptr))
        return 0;
    const DWORD err = GetLastError();
    if (err != ERROR_ALREADY_EXISTS)
        return err;
    // A file in the folder's place: said as Linux says it.
    const DWORD attributes = GetFileAttributesW(Wide(folder));
    // When the attributes cannot be read, 0 is returned, and the open then reports what it finds.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_DIRECTORY : 0;
}

} // namespace

bool Shared_File::Open_Handle(const QString &path, Access access)
{
    // The folder's error is kept, not returned at once. It is used only when the open then finds
    // nothing at the path.
    const DWORD folder_error = access == Access::Create ? Make_Folder(QFileInfo(path).path()) : 0;
    // The share modes let other computers read, write and delete while this handle is open.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so Check_Regular
    // sees the link's attribute and refuses it.
    const HANDLE h = CreateFileW(Wide(path), access == Access::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 access == Access::Create ? OPEN_ALWAYS : OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        Handle_ = reinterpret_cast<intptr_t>(h);
        return true;
    }
    const DWORD err = GetLastError();
    // Windows refuses to open a folder as a file with "access denied": said as it is.
    if (err == ERROR_ACCESS_DENIED) {
        const DWORD attributes = GetFileAttributesW(Wide(path));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Fail(Not_Regular_File_Text(attributes));
    }
    if (Is_Missing(err) && folder_error != 0)
        return Fail(Folder_Failed(path, System_Error_Text(folder_error)));
    return Fail(Open_Error_Text(path, err), Is_Missing(err));
}

bool Shared_File::Check_Regular()
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(Handle_Of(Handle_), &info))
        return Fail_Closing(System_Error_Text(GetLastError()));
    // Pipes and character devices report another type than disk.
    if (GetFileType(Handle_Of(Handle_)) != FILE_TYPE_DISK)
        return Fail_Closing(Not_Regular_File_Text(0));
    // A folder, or a link opened as itself, is refused here.
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return Fail_Closing(Not_Regular_File_Text(info.dwFileAttributes));
    Opened_Size_ = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    return true;
}

Shared_File::Lock_Try Shared_File::Try_Lock(Lock lock)
{
    OVERLAPPED ov = At(Lock_Byte);
    // Try_Lock never waits; Take_Lock does the retrying and enforces the deadline.
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (lock == Lock::Shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
    if (LockFileEx(Handle_Of(Handle_), flags, 0, 1, 0, &ov))
        return Lock_Try::Taken;
    const DWORD err = GetLastError();
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)
        return Lock_Try::Busy;
    Fail(System_Error_Text(err));
    return Lock_Try::Failed;
}

std::optional<size_t> Shared_File::Read_At(void *data, size_t n, uint64_t offset)
{
    auto *p = static_cast<char *>(data);
    size_t done = 0;
    while (done < n) {
        OVERLAPPED ov = At(offset + done);
        DWORD got = 0;
        // ReadFile takes a 32-bit length, so a large read goes in chunks of at most 2^30 bytes.
        const DWORD want = DWORD(std::min<size_t>(n - done, 1u << 30));
        if (!ReadFile(Handle_Of(Handle_), p + done, want, &got, &ov)) {
            const DWORD err = GetLastError();
            // A read at or past the end stops here with what was read so far, as Read_At promises.
            if (err == ERROR_HANDLE_EOF)
                break;
            Fail(System_Error_Text(err));
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool Shared_File::Write_At(const void *data, size_t n, uint64_t offset)
{
    const auto *p = static_cast<const char *>(data);
    size_t done = 0;
    while (done < n) {
        OVERLAPPED ov = At(offset + done);
        DWORD put = 0;
        if (!WriteFile(Handle_Of(Handle_), p + done, DWORD(std::min<size_t>(n - done, 1u << 30)), &put, &ov))
            return Fail(System_Error_Text(GetLastError()));
        done += put;
    }
    return true;
}

bool Shared_File::Flush() { return FlushFileBuffers(Handle_Of(Handle_)) || Fail(System_Error_Text(GetLastError())); }

// As far as the system lets it: the caller is already failing with the cause that matters.
void Shared_File::Cut_To(uint64_t size) noexcept
{
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(size);
    // The cut is made at the file pointer, so the pointer is moved first. The cut is flushed only
    // when both steps succeeded.
    if (SetFilePointerEx(Handle_Of(Handle_), at, nullptr, FILE_BEGIN) && SetEndOfFile(Handle_Of(Handle_)))
        FlushFileBuffers(Handle_Of(Handle_));
}

void Shared_File::Close() noexcept
{
    if (Handle_ == -1)
        return;
    // Releases the same single byte at Lock_Byte that Try_Lock locked. Locked_ is set only after a
    // lock was taken.
    if (Locked_ != Lock::None) {
        OVERLAPPED ov = At(Lock_Byte);
        UnlockFileEx(Handle_Of(Handle_), 0, 1, 0, &ov);
    }
    CloseHandle(Handle_Of(Handle_));
    // Reset, so a second Close, for example from the destructor, does nothing.
    Handle_ = -1;
    Locked_ = Lock::None;
}

} // namespace zp
