#include "protocol.h"

#include "zplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vt {
namespace {

const char *const Write_Failed = "Ошибка записи протокола";
const char *const Read_Failed = "Ошибка чтения протокола";

// Records per block when a reader walks the file: 256 KiB keeps the system calls few and
// the block in the processor's cache while it is scanned.
constexpr size_t Block_Records = 1024;

[[noreturn]] void Fail(const char *what, const QString &path, const QString &reason)
{
    throw Protocol_Error(
        (QString::fromUtf8(what) + u' ' + path + QStringLiteral(": ") + reason).toStdString());
}

QString Cut_Record_Reason(uint64_t size)
{
    return QStringLiteral("последняя запись неполная (длина файла %1 байт не кратна %2)")
        .arg(size)
        .arg(Prot_Rec_Size);
}

#ifdef _WIN32

using Os_Error = DWORD;

Os_Error Last_Error()
{
    return GetLastError();
}

// The system's own text, in the language of the installed system.
QString Reason(Os_Error err)
{
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = n ? QString::fromWCharArray(text, int(n)).trimmed()
                       : QStringLiteral("системная ошибка %1").arg(err);
    LocalFree(text);
    return reason;
}

#else

using Os_Error = int;

Os_Error Last_Error()
{
    return errno;
}

// Russian texts for the failures a student or the lab's administrator is likely to meet,
// whatever language the system's messages are installed in; the system's text otherwise.
QString Reason(Os_Error err)
{
    switch (err) {
    case ENOENT: return QStringLiteral("Нет такого файла или каталога");
    case EACCES: return QStringLiteral("Отказано в доступе");
    case EPERM: return QStringLiteral("Операция не позволена");
    case ENOSPC: return QStringLiteral("Нет места на устройстве");
    case EDQUOT: return QStringLiteral("Превышена дисковая квота");
    case EROFS: return QStringLiteral("Файловая система доступна только для чтения");
    case EIO: return QStringLiteral("Ошибка ввода/вывода");
    case EISDIR: return QStringLiteral("Это каталог");
    case ENOTDIR: return QStringLiteral("Это не каталог");
    case ENAMETOOLONG: return QStringLiteral("Слишком длинное имя файла");
    case EMFILE:
    case ENFILE: return QStringLiteral("Слишком много открытых файлов");
    case EFBIG: return QStringLiteral("Файл слишком велик");
    case ENOLCK: return QStringLiteral("Нет свободных блокировок");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

#endif

// One open protocol file. Every failure throws Protocol_Error with the text `what`, the
// path and the system's reason. The file is opened shared: other readers and writers may
// have it open at the same time.
class Prot_File {
public:
    enum class Mode { Read, Write, Create };

    Prot_File(const QString &path, Mode mode, const char *what) : Path(path), What(what)
    {
#ifdef _WIN32
        const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        H = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), access,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        mode == Mode::Create ? OPEN_ALWAYS : OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H == INVALID_HANDLE_VALUE)
            Fail_Now();
#else
        const QByteArray name = QFile::encodeName(path);
        int flags = O_CLOEXEC | (mode == Mode::Read ? O_RDONLY : O_RDWR);
        if (mode == Mode::Create)
            flags |= O_CREAT;
        do
            Fd = ::open(name.constData(), flags, 0666);
        while (Fd < 0 && errno == EINTR);
        if (Fd < 0)
            Fail_Now();
#endif
    }

    Prot_File(const Prot_File &) = delete;
    Prot_File &operator=(const Prot_File &) = delete;

    ~Prot_File()
    {
#ifdef _WIN32
        if (Locked) {
            OVERLAPPED ov{};
            UnlockFileEx(H, 0, MAXDWORD, MAXDWORD, &ov);
        }
        CloseHandle(H);
#else
        // Closing also releases the record lock.
        ::close(Fd);
#endif
    }

    // An exclusive lock on the whole file, waiting for other holders.
    void Lock()
    {
#ifdef _WIN32
        OVERLAPPED ov{};
        if (!LockFileEx(H, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &ov))
            Fail_Now();
        Locked = true;
#else
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0; // to the end, however far the file grows
        int rc;
        do
            rc = ::fcntl(Fd, F_SETLKW, &lock);
        while (rc < 0 && errno == EINTR);
        if (rc < 0)
            Fail_Now();
#endif
    }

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
            OVERLAPPED ov{};
            const uint64_t at = offset + done;
            ov.Offset = DWORD(at);
            ov.OffsetHigh = DWORD(at >> 32);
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
            OVERLAPPED ov{};
            const uint64_t at = offset + done;
            ov.Offset = DWORD(at);
            ov.OffsetHigh = DWORD(at >> 32);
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

    [[noreturn]] void Fail_With(const QString &reason) const { Fail(What, Path, reason); }

private:
    [[noreturn]] void Fail_Now() const { Fail_With(Reason(Last_Error())); }

    QString Path;
    const char *What;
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

// The Date field (capacity 8) against one text, as one masked machine word: the retest
// scan runs this on every record of a file that grows for years.
class Date_Matcher {
public:
    explicit Date_Matcher(const QByteArray &text) : N(size_t(text.size()))
    {
        if (N <= 8)
            std::memcpy(&Word, text.constData(), N);
        Mask = N >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * N)) - 1;
    }
    bool Matches(const uint8_t *field) const
    {
        if (std::min<size_t>(field[0], 8) != N)
            return false;
        uint64_t word;
        std::memcpy(&word, field + 1, 8);
        return (word & Mask) == Word;
    }

private:
    size_t N;
    uint64_t Word = 0, Mask;
};

bool Is_Test_Of(const Prot_Rec &rec, const QString &today)
{
    return Get_Short(rec.Date, sizeof rec.Date - 1) == today
        && Get_Short(rec.Regim, sizeof rec.Regim - 1) == Regim_Testing;
}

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
            file.Fail_With(Cut_Record_Reason(offset));
        if (got < block.size() * Prot_Rec_Size)
            return;
    }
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
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString safe = name;
    for (QChar &c : safe)
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    return safe;
}

QString Protocol_Path(const QString &name)
{
    return QDir::toNativeSeparators(QStringLiteral("Report/") + Safe_File_Name(name)
                                    + QStringLiteral(".pkd"));
}

void Create_Protocol(const QString &path, const Prot_Rec &first)
{
    QDir().mkdir(QFileInfo(path).path());
    // Opened without truncation and written under the lock: when two computers create the
    // same student's file at once, one first record is written and neither loses the
    // answers the other appends right after.
    Prot_File file(path, Prot_File::Mode::Create, Write_Failed);
    file.Lock();
    if (file.Size() >= Prot_Rec_Size)
        return;
    file.Write_At(&first, Prot_Rec_Size, 0);
    file.Sync();
}

void Append_Answer(const QString &path, const Prot_Rec &rec)
{
    // The lock spans finding the size and writing, so two appenders never take the same
    // place in the file.
    Prot_File file(path, Prot_File::Mode::Write, Write_Failed);
    file.Lock();
    const uint64_t at = file.Size() / Prot_Rec_Size * Prot_Rec_Size;
    file.Write_At(&rec, Prot_Rec_Size, at);
    file.Sync();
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
        size = file.Size();
        // Records already in the buffer are overwritten, not cleared first.
        records.resize(size_t(size / Prot_Rec_Size));
        got = file.Read_At(records.data(), records.size() * Prot_Rec_Size, 0);
    } catch (const Protocol_Error &) {
        records.clear(); // nothing half read is handed on
        throw;
    }
    // A file that shrinks meanwhile gives the records still there.
    records.resize(got / Prot_Rec_Size);
    if (size % Prot_Rec_Size != 0)
        Fail(Read_Failed, path, Cut_Record_Reason(size));
}

bool Tested_Today(const QString &path, const QString &today)
{
    // The scan compares the stored bytes with today's text in cp1251, which decodes one to
    // one; a text cp1251 cannot hold exactly is compared decoded instead.
    const QByteArray today_bytes = zp::toCp1251(today);
    const QByteArray testing_bytes = zp::toCp1251(Regim_Testing);
    const bool bytewise = zp::fromCp1251(today_bytes) == today;
    const Date_Matcher date(today_bytes);
    bool found = false;
    try {
        Scan(path, [&](const Prot_Rec &rec) {
            found = bytewise ? date.Matches(rec.Date)
                                   && Short_Equals(rec.Regim, sizeof rec.Regim - 1, testing_bytes)
                             : Is_Test_Of(rec, today);
            return !found;
        });
    } catch (const Protocol_Error &) {
        return false;
    }
    return found;
}

Review_Read Read_Review_Tail(const QString &path, size_t max_candidates)
{
    Prot_File file(path, Prot_File::Mode::Read, Read_Failed);
    const uint64_t size = file.Size();
    if (size % Prot_Rec_Size != 0)
        file.Fail_With(Cut_Record_Reason(size));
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
        file.Fail_With(Cut_Record_Reason(file.Size()));
    result.Has_First = true;
    return result;
}

std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training,
                                    const QString &today)
{
    std::vector<Prot_Rec> selected;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(selected),
                 [&](const Prot_Rec &rec) { return training || Is_Test_Of(rec, today); });
    return selected;
}

} // namespace vt
