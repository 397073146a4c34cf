#include "protocol.h"

#include "zplatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace vt {
namespace {

const char *const Write_Failed = "Ошибка записи протокола";
const char *const Read_Failed = "Ошибка чтения протокола";

// Records per block when a reader walks the file: 256 KiB keeps the system calls few and
// the block in the processor's cache while it is scanned.
constexpr size_t Block_Records = 1024;

// The lock byte: far past the end of any real protocol file, and within the offsets
// every file system and network share takes.
constexpr uint64_t Lock_Byte = uint64_t(1) << 62;
// How long an operation waits for another computer's reader or writer to finish.
constexpr std::chrono::milliseconds Lock_Wait{3000};

[[noreturn]] void Fail(const char *what, const QString &path, const QString &reason,
                       Protocol_Error::Cause cause = Protocol_Error::Cause::Other)
{
    throw Protocol_Error((QString::fromUtf8(what) + u' ' + zp::elideMiddle(path)
                          + QStringLiteral(": ") + reason)
                             .toStdString(),
                         cause);
}

QString Cut_Record_Reason(uint64_t size)
{
    return QStringLiteral("последняя запись неполная (длина файла %1 байт не кратна %2)")
        .arg(size)
        .arg(Prot_Rec_Size);
}

QString Busy_Reason()
{
    return QStringLiteral("файл занят: другой компьютер записывает или читает его дольше %1 с")
        .arg(Lock_Wait.count() / 1000);
}

QString Folder_Reason(const QString &folder, const QString &reason)
{
    return QStringLiteral("не удалось создать папку %1: %2").arg(zp::elideMiddle(folder), reason);
}

#ifdef _WIN32

using Os_Error = DWORD;

Os_Error Last_Error()
{
    return GetLastError();
}

bool Is_Missing(Os_Error err)
{
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

// 0 when the folder was made or is there already.
Os_Error Make_Folder(const QString &folder)
{
    if (CreateDirectoryW(reinterpret_cast<const wchar_t *>(folder.utf16()), nullptr))
        return 0;
    const DWORD err = GetLastError();
    if (err != ERROR_ALREADY_EXISTS)
        return err;
    // A file in the folder's place: said as Linux says it.
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(folder.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_DIRECTORY : 0;
}

#else

using Os_Error = int;

Os_Error Last_Error()
{
    return errno;
}

bool Is_Missing(Os_Error err)
{
    return err == ENOENT;
}

// 0 when the folder was made or is there already.
Os_Error Make_Folder(const QString &folder)
{
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

#endif

// One open protocol file, opened without following a link and without waiting, checked
// to be a regular file, and locked on the lock byte: shared to read, exclusive to write.
// Every failure throws Protocol_Error with the text `what`, the path and the cause; the
// lock goes with the file when it is closed.
class Prot_File {
public:
    enum class Mode { Read, Write, Create };

    // folder_error: why the folder could not be made, for a Create that then finds no
    // folder to create the file in.
    Prot_File(const QString &path, Mode mode, const char *what, Os_Error folder_error = 0)
        : Path(path), What(what)
    {
#ifdef _WIN32
        const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        H = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), access,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        mode == Mode::Create ? OPEN_ALWAYS : OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (H == INVALID_HANDLE_VALUE) {
            const DWORD err = GetLastError();
            // Windows refuses to open a folder as a file with "access denied": said as it is.
            if (err == ERROR_ACCESS_DENIED) {
                const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()));
                if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                    Fail_With(zp::notRegularFileText(attributes));
            }
            Fail_Open(err, folder_error);
        }
        Lock(mode == Mode::Read);
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(H, &info))
            Fail_Closing(zp::systemErrorText(GetLastError()));
        if (GetFileType(H) != FILE_TYPE_DISK)
            Fail_Closing(zp::notRegularFileText(0));
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            Fail_Closing(zp::notRegularFileText(info.dwFileAttributes));
        Locked_Size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
#else
        const QByteArray name = QFile::encodeName(path);
        int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY
                  | (mode == Mode::Read ? O_RDONLY : O_RDWR);
        if (mode == Mode::Create)
            flags |= O_CREAT;
        do
            Fd = ::open(name.constData(), flags, 0666);
        while (Fd < 0 && errno == EINTR);
        if (Fd < 0)
            Fail_Open(errno, folder_error);
        // Whatever it is, the lock is taken without waiting on it, and the one look at the
        // file after it tells its kind and, under the lock, its size.
        Lock(mode == Mode::Read);
        struct stat st;
        if (::fstat(Fd, &st) < 0)
            Fail_Closing(zp::systemErrorText(errno));
        // O_NONBLOCK may stay: reads and writes of a regular file do not wait on it, and
        // no one locks the records it reads and writes.
        if (!S_ISREG(st.st_mode))
            Fail_Closing(zp::notRegularFileText(st.st_mode));
        Locked_Size = uint64_t(st.st_size);
#endif
    }

    Prot_File(const Prot_File &) = delete;
    Prot_File &operator=(const Prot_File &) = delete;

    ~Prot_File() { Close(); }

    // The size when the lock was taken: what a writer appends to, as no other writer
    // changes it while the lock is held.
    uint64_t Size_When_Locked() const { return Locked_Size; }

    // The size now.
    uint64_t Size()
    {
#ifdef _WIN32
        LARGE_INTEGER size;
        if (!GetFileSizeEx(H, &size))
            Fail_Now();
        return uint64_t(size.QuadPart);
#else
        struct stat st;
        if (::fstat(Fd, &st) < 0)
            Fail_Now();
        return uint64_t(st.st_size);
#endif
    }

    // Reads up to n bytes at offset; fewer only where the file ends.
    size_t Read_At(void *buf, size_t n, uint64_t offset)
    {
        auto *p = static_cast<char *>(buf);
        size_t done = 0;
        while (done < n) {
#ifdef _WIN32
            OVERLAPPED ov = At(offset + done);
            DWORD got = 0;
            const DWORD want = DWORD(std::min<size_t>(n - done, 1u << 30));
            if (!ReadFile(H, p + done, want, &got, &ov)) {
                if (GetLastError() == ERROR_HANDLE_EOF)
                    break;
                Fail_Now();
            }
#else
            const ssize_t got = ::pread(Fd, p + done, n - done, off_t(offset + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                Fail_Now();
            }
#endif
            if (got == 0)
                break;
            done += size_t(got);
        }
        return done;
    }

    void Write_At(const void *buf, size_t n, uint64_t offset)
    {
        const auto *p = static_cast<const char *>(buf);
        size_t done = 0;
        while (done < n) {
#ifdef _WIN32
            OVERLAPPED ov = At(offset + done);
            DWORD put = 0;
            if (!WriteFile(H, p + done, DWORD(n - done), &put, &ov))
                Fail_Now();
#else
            const ssize_t put = ::pwrite(Fd, p + done, n - done, off_t(offset + done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                Fail_Now();
            }
#endif
            done += size_t(put);
        }
    }

    // Puts what was written on the disk before the answer counts as recorded.
    void Sync()
    {
#ifdef _WIN32
        if (!FlushFileBuffers(H))
            Fail_Now();
#else
        if (::fsync(Fd) < 0)
            Fail_Now();
#endif
    }

    // Cuts the file to size, as far as the system lets it: the caller is already failing
    // with the cause that matters.
    void Cut_To(uint64_t size) noexcept
    {
#ifdef _WIN32
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(size);
        if (SetFilePointerEx(H, at, nullptr, FILE_BEGIN) && SetEndOfFile(H))
            FlushFileBuffers(H);
#else
        if (::ftruncate(Fd, off_t(size)) == 0)
            ::fsync(Fd);
#endif
    }

    [[noreturn]] void Fail_With(const QString &reason,
                                Protocol_Error::Cause cause = Protocol_Error::Cause::Other) const
    {
        Fail(What, Path, reason, cause);
    }

private:
    [[noreturn]] void Fail_Now() const { Fail_With(zp::systemErrorText(Last_Error())); }

    [[noreturn]] void Fail_Open(Os_Error err, Os_Error folder_error) const
    {
        if (Is_Missing(err) && folder_error != 0)
            Fail_With(Folder_Reason(QFileInfo(Path).path(), zp::systemErrorText(folder_error)));
        Fail_With(zp::systemErrorText(err), Is_Missing(err) ? Protocol_Error::Cause::Missing : Protocol_Error::Cause::Other);
    }

    // A failure inside the constructor: no destructor closes the file then.
    [[noreturn]] void Fail_Closing(const QString &reason)
    {
        Close();
        Fail_With(reason);
    }

#ifdef _WIN32
    static OVERLAPPED At(uint64_t offset)
    {
        OVERLAPPED ov{};
        ov.Offset = DWORD(offset);
        ov.OffsetHigh = DWORD(offset >> 32);
        return ov;
    }

    bool Try_Lock(bool shared, bool &busy)
    {
        OVERLAPPED ov = At(Lock_Byte);
        const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
        if (LockFileEx(H, flags, 0, 1, 0, &ov))
            return true;
        const DWORD err = GetLastError();
        busy = err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING;
        return false;
    }

    void Close() noexcept
    {
        if (H == INVALID_HANDLE_VALUE)
            return;
        if (Locked) {
            OVERLAPPED ov = At(Lock_Byte);
            UnlockFileEx(H, 0, 1, 0, &ov);
        }
        CloseHandle(H);
        H = INVALID_HANDLE_VALUE;
    }
#else
    bool Try_Lock(bool shared, bool &busy)
    {
        struct flock lock {};
        lock.l_type = shared ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = off_t(Lock_Byte);
        lock.l_len = 1;
        if (::fcntl(Fd, F_SETLK, &lock) == 0)
            return true;
        busy = errno == EAGAIN || errno == EACCES || errno == EINTR;
        return false;
    }

    // Closing releases the lock.
    void Close() noexcept
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }
#endif

    // Waits a little for the lock, checking often at first: another computer holds it only
    // for one write and its flush, or one read.
    void Lock(bool shared)
    {
        const auto deadline = std::chrono::steady_clock::now() + Lock_Wait;
        std::chrono::milliseconds pause{1};
        for (;;) {
            bool busy = false;
            if (Try_Lock(shared, busy))
                break;
            if (!busy) {
                const Os_Error err = Last_Error();
                Close();
                Fail_With(zp::systemErrorText(err));
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                Close();
                Fail_With(Busy_Reason());
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds{10});
        }
#ifdef _WIN32
        Locked = true;
#endif
    }

    QString Path;
    const char *What;
    uint64_t Locked_Size = 0;
#ifdef _WIN32
    HANDLE H = INVALID_HANDLE_VALUE;
    bool Locked = false;
#else
    int Fd = -1;
#endif
};

// A short text field equals the cp1251 bytes `text` (compared without decoding).
bool Short_Equals(const uint8_t *field, size_t capacity, const QByteArray &text)
{
    const size_t n = std::min<size_t>(field[0], capacity);
    return n == size_t(text.size()) && std::memcmp(field + 1, text.constData(), n) == 0;
}

// One day as the Date fields (capacity 8) may hold it. "dd.MM.yy" is compared as one
// masked machine word: the retest scan runs this on every record of a file that grows for
// years. Only a text with another separator is looked at further, for the orders other
// locales wrote in.
class Day_Matcher {
public:
    explicit Day_Matcher(const QDate &day)
    {
        const QByteArray text = day.toString(QStringLiteral("dd.MM.yy")).toLatin1();
        std::memcpy(&Word, text.constData(), 8);
        const QByteArray d = text.mid(0, 2), m = text.mid(3, 2), y = text.mid(6, 2);
        Orders = {d + m + y, m + d + y, y + m + d};
    }

    bool Matches(const uint8_t *field) const
    {
        if (std::min<uint8_t>(field[0], 8) != 8)
            return false;
        uint64_t word;
        std::memcpy(&word, field + 1, 8);
        if (word == Word)
            return true;
        const uint8_t *t = field + 1;
        const uint8_t sep = t[2];
        if (sep != t[5] || sep == '.' || (sep >= '0' && sep <= '9'))
            return false;
        const char digits[6] = {char(t[0]), char(t[1]), char(t[3]), char(t[4]), char(t[6]), char(t[7])};
        return std::any_of(Orders.begin(), Orders.end(),
                           [&](const QByteArray &o) { return std::memcmp(o.constData(), digits, 6) == 0; });
    }

private:
    uint64_t Word = 0;
    std::array<QByteArray, 3> Orders;
};

class Test_Matcher {
public:
    explicit Test_Matcher(const QDate &today) : Today(today), Testing(zp::toCp1251(Regim_Testing)) {}
    bool Matches(const Prot_Rec &rec) const
    {
        return Today.Matches(rec.Date) && Short_Equals(rec.Regim, sizeof rec.Regim - 1, Testing);
    }

private:
    Day_Matcher Today;
    QByteArray Testing;
};

// Calls visit for each whole record in order, reading large blocks, until visit returns
// false or the file ends; a cut last record fails after the whole ones were visited. A
// template, so that the retest scan's comparison is inlined into the loop.
template <class Visit>
void Scan(const QString &path, Visit &&visit)
{
    Prot_File file(path, Prot_File::Mode::Read, Read_Failed);
    std::vector<Prot_Rec> block(Block_Records);
    uint64_t offset = 0;
    for (;;) {
        const size_t got = file.Read_At(block.data(), block.size() * Prot_Rec_Size, offset);
        const size_t whole = got / Prot_Rec_Size;
        for (size_t i = 0; i < whole; ++i)
            if (!visit(block[i]))
                return;
        offset += got;
        if (got % Prot_Rec_Size != 0)
            file.Fail_With(Cut_Record_Reason(offset), Protocol_Error::Cause::Cut_Record);
        if (got < block.size() * Prot_Rec_Size)
            return;
    }
}

bool Is_Hex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool Is_Device_Name(const QString &name)
{
    // Windows takes the part before the first dot, without its trailing blanks.
    QString base = name.section(u'.', 0, 0);
    while (base.endsWith(u' '))
        base.chop(1);
    base = base.toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                        QStringLiteral("AUX"), QStringLiteral("NUL"),
                                        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT"))
        && base.at(3) >= u'1' && base.at(3) <= u'9';
}

void Append_Escape(QString &out, QChar c)
{
    out += u'%';
    out += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
}

} // namespace

void Set_Short(uint8_t *field, size_t capacity, const QString &text)
{
    const QByteArray bytes = zp::toCp1251(text);
    const size_t n = std::min<size_t>(size_t(bytes.size()), capacity);
    field[0] = uint8_t(n);
    std::memcpy(field + 1, bytes.constData(), n);
    std::memset(field + 1 + n, 0, capacity - n);
}

QString Get_Short(const uint8_t *field, size_t capacity)
{
    const size_t n = std::min<size_t>(field[0], capacity);
    return zp::fromCp1251(QByteArrayView(field + 1, qsizetype(n)));
}

uint8_t Count_Byte(uint32_t count)
{
    return uint8_t(std::min<uint32_t>(count, 255));
}

QString Safe_File_Name(const QString &name)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    const qsizetype last = name.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = name.at(i);
        // A dot or blank at the end of the name stays: ".pkd" follows it, so it never ends a
        // file name, and names like "Иванов И.И." keep the files they have.
        const bool escape = reserved.contains(c) || c.category() == QChar::Other_Control
                         || (c == u'%' && i + 2 <= last && Is_Hex(name.at(i + 1)) && Is_Hex(name.at(i + 2)))
                         || (i == 0 && Is_Device_Name(name));
        if (escape)
            Append_Escape(safe, c);
        else
            safe += c;
    }

    // 255 bytes is the longest file name of the usual file systems (UTF-8 bytes here,
    // UTF-16 units on Windows, never more than the bytes), ".pkd" included.
    constexpr size_t Max_Bytes = 255 - 4;
    if (size_t(safe.toUtf8().size()) <= Max_Bytes)
        return safe;
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    const QString marker = QStringLiteral("%7E");
    const size_t budget = Max_Bytes - size_t(marker.size() + digest.size());
    qsizetype cut = 0;
    size_t bytes = 0;
    while (cut < safe.size()) {
        const char16_t u = safe.at(cut).unicode();
        const bool pair = safe.at(cut).isHighSurrogate() && cut + 1 < safe.size();
        const size_t n = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + n > budget)
            break;
        bytes += n;
        cut += pair ? 2 : 1;
    }
    // Never half an escape.
    for (qsizetype back = 1; back <= 2 && cut - back >= 0; ++back)
        if (safe.at(cut - back) == u'%' && cut - back + 2 < safe.size() && Is_Hex(safe.at(cut - back + 1))
            && Is_Hex(safe.at(cut - back + 2))) {
            cut -= back;
            break;
        }
    return safe.left(cut) + marker + digest;
}

QString Name_Of_File(const QString &file_name)
{
    QString name;
    name.reserve(file_name.size());
    for (qsizetype i = 0; i < file_name.size(); ++i) {
        const QChar c = file_name.at(i);
        if (c != u'%' || i + 2 >= file_name.size() || !Is_Hex(file_name.at(i + 1)) || !Is_Hex(file_name.at(i + 2))) {
            name += c;
            continue;
        }
        const char16_t code = char16_t(file_name.mid(i + 1, 2).toUShort(nullptr, 16));
        // Only a digest follows the marker of a shortened name: '~' itself is never escaped.
        if (code == u'~')
            return name + QChar(0x2026);
        name += QChar(code);
        i += 2;
    }
    return name;
}

QString Protocol_Path(const QString &name)
{
    return QDir::toNativeSeparators(QStringLiteral("Report/") + Safe_File_Name(name)
                                    + QStringLiteral(".pkd"));
}

bool Protocol_Exists(const QString &path)
{
#ifdef _WIN32
    return GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16())) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
#endif
}

void Append_Answer(const QString &path, const Prot_Rec &first, const Prot_Rec &rec, If_Missing missing)
{
    const bool create = missing == If_Missing::Create;
    const Os_Error folder_error = create ? Make_Folder(QFileInfo(path).path()) : 0;
    Prot_File file(path, create ? Prot_File::Mode::Create : Prot_File::Mode::Write, Write_Failed,
                   folder_error);
    const uint64_t size = file.Size_When_Locked();
    const bool is_new = size < Prot_Rec_Size;
    const uint64_t at = is_new ? 0 : size / Prot_Rec_Size * Prot_Rec_Size;
    const std::array<Prot_Rec, 2> recs{first, rec};
    try {
        if (is_new)
            file.Write_At(recs.data(), 2 * Prot_Rec_Size, 0);
        else
            file.Write_At(&rec, Prot_Rec_Size, at);
        file.Sync();
    } catch (const Protocol_Error &) {
        // Network shares report write errors only at the flush, after the record may have
        // reached the file: it goes again, so that a retry does not record it twice.
        file.Cut_To(at);
        throw;
    }
}

void Read_Protocol(const QString &path, const std::function<bool(const Prot_Rec &)> &visit)
{
    Scan(path, visit);
}

void Read_All_Records(const QString &path, std::vector<Prot_Rec> &records)
{
    uint64_t size = 0;
    size_t got = 0;
    try {
        Prot_File file(path, Prot_File::Mode::Read, Read_Failed);
        size = file.Size_When_Locked();
        // Records already in the buffer are overwritten, not cleared first.
        records.resize(size_t(size / Prot_Rec_Size));
        got = file.Read_At(records.data(), records.size() * Prot_Rec_Size, 0);
    } catch (const Protocol_Error &) {
        records.clear(); // nothing half read is handed on
        throw;
    }
    // A file that another program shrinks meanwhile gives the records still there.
    records.resize(got / Prot_Rec_Size);
    if (size % Prot_Rec_Size != 0)
        Fail(Read_Failed, path, Cut_Record_Reason(size), Protocol_Error::Cause::Cut_Record);
}

Retest_Check Check_Retest(const QString &path, const QDate &today)
{
    const Test_Matcher test(today);
    Retest_Check check;
    try {
        Scan(path, [&](const Prot_Rec &rec) {
            check.Tested = test.Matches(rec);
            return !check.Tested;
        });
    } catch (const Protocol_Error &e) {
        // No file is no test yet; a cut last record is mended by the next answer.
        if (e.Why == Protocol_Error::Cause::Other)
            check.Problem = QString::fromUtf8(e.what());
    }
    return check;
}

Review_Read Read_Review_Tail(const QString &path, size_t max_candidates)
{
    Prot_File file(path, Prot_File::Mode::Read, Read_Failed);
    const uint64_t size = file.Size_When_Locked();
    if (size % Prot_Rec_Size != 0)
        file.Fail_With(Cut_Record_Reason(size), Protocol_Error::Cause::Cut_Record);
    const uint64_t records = size / Prot_Rec_Size;
    Review_Read result;
    if (records == 0)
        return result;

    const size_t answers = size_t(std::min<uint64_t>(records - 1, max_candidates));
    result.Candidates.resize(answers);
    const uint64_t tail = (records - answers) * Prot_Rec_Size;
    // The file may have been cut meanwhile by another program; a short read is a cut record.
    if (file.Read_At(&result.First, Prot_Rec_Size, 0) != Prot_Rec_Size
        || file.Read_At(result.Candidates.data(), answers * Prot_Rec_Size, tail)
               != answers * Prot_Rec_Size)
        file.Fail_With(Cut_Record_Reason(file.Size()), Protocol_Error::Cause::Cut_Record);
    result.Has_First = true;
    return result;
}

std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training,
                                    const QDate &today)
{
    const Test_Matcher test(today);
    std::vector<Prot_Rec> selected;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(selected),
                 [&](const Prot_Rec &rec) { return training || test.Matches(rec); });
    return selected;
}

} // namespace vt
