#include "zplatform.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#endif

namespace zp {

#ifdef _WIN32

// The system's own text, in the language of the installed system.
QString systemErrorText(SystemError err)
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

// Russian texts for the failures a student or the lab's administrator is likely to meet,
// whatever language the system's messages are installed in; the system's text otherwise.
QString systemErrorText(SystemError err)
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

QString notRegularFileText(unsigned mode)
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

#endif

} // namespace zp
