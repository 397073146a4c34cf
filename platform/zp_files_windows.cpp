// Files on Windows: the texts of the failures, and small files that others place.
#include "zplatform.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace zp {

// Russian texts for the failures a student or the lab's administrator is likely to meet,
// the same as on Linux, whatever language the system's messages are installed in; the
// system's text otherwise, in Russian where the system has it.
QString System_Error_Text(System_Error err)
{
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return QStringLiteral("Нет такого файла или каталога");
    case ERROR_ACCESS_DENIED: return QStringLiteral("Отказано в доступе");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return QStringLiteral("Нет места на устройстве");
    case ERROR_WRITE_PROTECT: return QStringLiteral("Файловая система доступна только для чтения");
    case ERROR_CRC:
    case ERROR_IO_DEVICE: return QStringLiteral("Ошибка ввода/вывода");
    case ERROR_DIRECTORY: return QStringLiteral("Это не каталог");
    case ERROR_FILENAME_EXCED_RANGE: return QStringLiteral("Слишком длинное имя файла");
    case ERROR_TOO_MANY_OPEN_FILES: return QStringLiteral("Слишком много открытых файлов");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return QStringLiteral("Файл занят другой программой");
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NET_NAME: return QStringLiteral("Сетевая папка недоступна");
    case ERROR_CANT_RESOLVE_FILENAME: return QStringLiteral("Символические ссылки на пути замкнуты в петлю");
    case ERROR_NOT_READY: return QStringLiteral("Устройство не готово");
    default: break;
    }
    for (const DWORD language : {DWORD(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT)), DWORD(0)}) {
        wchar_t *text = nullptr;
        const DWORD n =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, err, language, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
        const QString reason = n ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
        LocalFree(text);
        if (!reason.isEmpty())
            return reason;
    }
    return QStringLiteral("системная ошибка %1").arg(err);
}

QString Not_Regular_File_Text(unsigned mode)
{
    if (mode & FILE_ATTRIBUTE_REPARSE_POINT)
        return QStringLiteral("Это символическая ссылка, а не обычный файл");
    if (mode & FILE_ATTRIBUTE_DIRECTORY)
        return QStringLiteral("Это каталог, а не обычный файл");
    return QStringLiteral("Это устройство, а не обычный файл");
}

// Windows tells a link by the file's attributes when it is opened, never by the error.
QString Open_Error_Text(const QString &path, System_Error err)
{
    Q_UNUSED(path);
    return System_Error_Text(err);
}

Result<std::optional<QByteArray>> Read_Placed_File(const QString &folder, const QString &name, qsizetype limit)
{
    using Read = Result<std::optional<QByteArray>>;
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QStringLiteral(".")
        || name == QStringLiteral(".."))
        return Read::Failure(QStringLiteral("имя файла %1 ведёт за пределы папки").arg(Elide_Middle(name)));
    // The folder is looked at by its path before the file is opened: a link put in its place
    // between the two is not seen. Who may do that is decided by the folder's access lists.
    const QString shown = Elide_Middle(QDir::toNativeSeparators(folder));
    const DWORD folder_attributes =
        GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(folder).utf16()));
    if (folder_attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return Read(std::nullopt);
        return Read::Failure(QStringLiteral("папка %1: %2").arg(shown, System_Error_Text(err)));
    }
    if (folder_attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Read::Failure(QStringLiteral("папка %1 — символическая ссылка, а не папка").arg(shown));
    if (!(folder_attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Read::Failure(QStringLiteral("%1 — не папка").arg(shown));
    const QString path = QDir::toNativeSeparators(folder + u'/' + name);
    // The link itself is opened, never what it points to; others may go on reading and
    // writing the file.
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return Read(std::nullopt);
        return Read::Failure(System_Error_Text(err));
    }
    QByteArray bytes;
    QString failure;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        failure = Not_Regular_File_Text(0);
    } else if (!GetFileInformationByHandle(file, &info)) {
        failure = System_Error_Text(GetLastError());
    } else if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        failure = Not_Regular_File_Text(info.dwFileAttributes);
    } else {
        // One byte past the limit tells a file that is too long, however long it grows.
        bytes.resize(limit + 1);
        qsizetype done = 0;
        while (done < bytes.size()) {
            DWORD got = 0;
            const DWORD want = DWORD(std::min<qsizetype>(bytes.size() - done, 1 << 30));
            if (!ReadFile(file, bytes.data() + done, want, &got, nullptr)) {
                failure = System_Error_Text(GetLastError());
                break;
            }
            if (got == 0)
                break;
            done += got;
        }
        bytes.truncate(done);
    }
    CloseHandle(file);
    if (!failure.isEmpty())
        return Read::Failure(failure);
    return Read(std::optional<QByteArray>(std::move(bytes)));
}

void Binary_Standard_Output() { _setmode(_fileno(stdout), _O_BINARY); }

} // namespace zp
