#include "zplatform.h"

#include <cstring>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#endif

namespace zp {

#ifdef _WIN32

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

void Binary_Standard_Output() { _setmode(_fileno(stdout), _O_BINARY); }

#else

// Russian texts for the failures a student or the lab's administrator is likely to meet,
// whatever language the system's messages are installed in; the system's text otherwise.
QString System_Error_Text(System_Error err)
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
    // Files on a shared folder are opened without following links.
    case ELOOP: return QStringLiteral("Это символическая ссылка, а не обычный файл");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

QString Not_Regular_File_Text(unsigned mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("Это каталог, а не обычный файл");
    if (S_ISFIFO(mode))
        return QStringLiteral("Это канал (FIFO), а не обычный файл");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Это устройство, а не обычный файл");
    if (S_ISSOCK(mode))
        return QStringLiteral("Это сокет, а не обычный файл");
    return QStringLiteral("Это не обычный файл");
}

// Linux writes standard output as it is given.
void Binary_Standard_Output() {}

#endif

} // namespace zp
