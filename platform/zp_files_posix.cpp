// Files on Linux: the texts of the failures, and small files that others place.
#include "zplatform.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zp {

namespace {

struct Error_Text {
    int Err;
    const char16_t *Text;
};

// Every failure that opening, locking, reading, writing and flushing a file on a local disk
// or a network share can meet, in Russian whatever language the system's messages are
// installed in: a student or the lab's administrator reads them. Aliases (EWOULDBLOCK,
// ENOTSUP, EDEADLOCK) share their number with an entry here.
// clang-format off
constexpr std::array<Error_Text, 55> Error_Texts = {{
    {ENOENT,       u"Нет такого файла или каталога"},
    {EACCES,       u"Отказано в доступе"},
    {EPERM,        u"Операция не позволена"},
    {ENOSPC,       u"Нет места на устройстве"},
    {EDQUOT,       u"Превышена дисковая квота"},
    {EROFS,        u"Файловая система доступна только для чтения"},
    {EIO,          u"Ошибка ввода/вывода"},
    {EISDIR,       u"Это каталог"},
    {ENOTDIR,      u"Это не каталог"},
    {ENAMETOOLONG, u"Слишком длинное имя файла"},
    {EMFILE,       u"Слишком много открытых файлов"},
    {ENFILE,       u"Слишком много открытых файлов в системе"},
    {EFBIG,        u"Файл слишком велик"},
    {ENOLCK,       u"Нет свободных блокировок"},
    // Files on a shared folder are opened without following a link, and a link as the
    // file's own name fails so; Open_Error_Text tells it from a loop on the way.
    {ELOOP,        u"Это символическая ссылка, а не обычный файл"},
    // What open(2) says of a socket, of a pipe no one reads and of a device that is gone.
    {ENXIO,        u"Это не обычный файл: сокет, канал без читателя или отключённое устройство"},
    {ENODEV,       u"Это устройство, а не обычный файл"},
    {ETXTBSY,      u"Файл занят: он исполняется как программа"},
    {EBUSY,        u"Устройство или файл заняты"},
    {EAGAIN,       u"Файл временно недоступен: попробуйте ещё раз"},
    {EINTR,        u"Операция прервана"},
    {EDEADLK,      u"Блокировка файла привела бы к взаимной блокировке"},
    {EOVERFLOW,    u"Файл слишком велик для этой операции"},
    {EINVAL,       u"Недопустимая операция для этого файла"},
    {EBADF,        u"Файл не открыт для этой операции"},
    {ESPIPE,       u"Это канал или сокет: в нём нельзя перейти к месту"},
    {ENOMEM,       u"Недостаточно памяти"},
    {EEXIST,       u"Файл уже существует"},
    {EMLINK,       u"Слишком много ссылок на файл"},
    {EXDEV,        u"Файл на другой файловой системе"},
    {ENOTEMPTY,    u"Каталог не пуст"},
    {EOPNOTSUPP,   u"Файловая система не поддерживает эту операцию"},
    {ENOSYS,       u"Система не поддерживает эту операцию"},
    {ENOMEDIUM,    u"В устройстве нет носителя"},
    {EMEDIUMTYPE,  u"Неподходящий тип носителя"},
    {EUCLEAN,      u"Файловая система повреждена: её нужно проверить"},
    {EBADMSG,      u"Данные файла повреждены"},
    {ECANCELED,    u"Операция отменена"},
    {ENOKEY,       u"Нет ключа, чтобы прочитать зашифрованный файл"},
    {EKEYREVOKED,  u"Ключ зашифрованного файла отозван"},
    {EKEYEXPIRED,  u"Срок ключа зашифрованного файла истёк"},
    // Network shares.
    {ESTALE,       u"Файл на сетевой папке устарел: его удалили или заменили на сервере"},
    {ETIMEDOUT,    u"Сервер сетевой папки не ответил вовремя"},
    {EHOSTDOWN,    u"Сервер сетевой папки выключен"},
    {EHOSTUNREACH, u"Сервер сетевой папки недоступен"},
    {ECONNREFUSED, u"Сервер сетевой папки отказал в соединении"},
    {ECONNRESET,   u"Соединение с сервером сетевой папки сброшено"},
    {ECONNABORTED, u"Соединение с сервером сетевой папки прервано"},
    {ENOTCONN,     u"Нет соединения с сервером сетевой папки"},
    {ENETDOWN,     u"Сеть не работает"},
    {ENETUNREACH,  u"Сеть недоступна"},
    {ENETRESET,    u"Соединение сброшено сетью"},
    {ENOLINK,      u"Связь с сервером сетевой папки потеряна"},
    {ECOMM,        u"Ошибка связи с сервером сетевой папки"},
    {EREMOTEIO,    u"Ошибка ввода/вывода на сервере сетевой папки"},
}};
// clang-format on

QString Shown(const QString &path) { return Elide_Middle(QDir::toNativeSeparators(path)); }

// Why opening `folder`, not following a link as its last part, failed with err.
QString Folder_Error_Text(const QString &folder, int err)
{
    struct stat st;
    const bool seen = ::lstat(QFile::encodeName(folder).constData(), &st) == 0;
    if (seen && S_ISLNK(st.st_mode))
        return QStringLiteral("папка %1 — символическая ссылка, а не папка").arg(Shown(folder));
    if (seen && !S_ISDIR(st.st_mode))
        return QStringLiteral("%1 — не папка").arg(Shown(folder));
    return QStringLiteral("папка %1: %2").arg(Shown(folder), Open_Error_Text(folder, err));
}

} // namespace

QString System_Error_Text(System_Error err)
{
    for (const Error_Text &known : Error_Texts)
        if (known.Err == err)
            return QString::fromUtf16(known.Text);
    const char *name = ::strerrordesc_np(err) != nullptr ? ::strerrorname_np(err) : nullptr;
    return name != nullptr ? QStringLiteral("Системная ошибка %1 (код %2)").arg(QString::fromLatin1(name)).arg(err)
                           : QStringLiteral("Системная ошибка с кодом %1").arg(err);
}

QString Open_Error_Text(const QString &path, System_Error err)
{
    // Both a link as the last part, refused by O_NOFOLLOW, and links on the way that lead in
    // a circle fail with ELOOP; only a look at the path tells them apart.
    if (err != ELOOP && err != ENXIO)
        return System_Error_Text(err);
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ELOOP ? QStringLiteral("Символические ссылки на пути замкнуты в петлю")
                              : System_Error_Text(err);
    if (err == ENXIO && !S_ISREG(st.st_mode))
        return Not_Regular_File_Text(st.st_mode);
    return System_Error_Text(err);
}

QString Not_Regular_File_Text(unsigned mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("Это символическая ссылка, а не обычный файл");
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

Result<std::optional<QByteArray>> Read_Placed_File(const QString &folder, const QString &name, qsizetype limit)
{
    using Read = Result<std::optional<QByteArray>>;
    if (name.isEmpty() || name.contains(u'/') || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return Read::Failure(QStringLiteral("имя файла %1 ведёт за пределы папки").arg(Elide_Middle(name)));
    const int dir = ::open(QFile::encodeName(folder).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (dir < 0) {
        const int err = errno;
        if (err == ENOENT)
            return Read(std::nullopt);
        return Read::Failure(Folder_Error_Text(folder, err));
    }
    // Opened relative to the folder opened above, and by a name of one part: a link can only
    // be the file's own name, and nothing swapped in for the folder meanwhile is read.
    const int fd =
        ::openat(dir, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    int err = errno;
    struct stat st;
    if (fd < 0 && err == ENXIO && ::fstatat(dir, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        err = 0;
    ::close(dir);
    if (fd < 0) {
        if (err == ENOENT)
            return Read(std::nullopt);
        return Read::Failure(err == 0 ? Not_Regular_File_Text(st.st_mode) : System_Error_Text(err));
    }
    QByteArray bytes;
    QString failure;
    if (::fstat(fd, &st) != 0) {
        failure = System_Error_Text(errno);
    } else if (!S_ISREG(st.st_mode)) {
        failure = Not_Regular_File_Text(st.st_mode);
    } else {
        // One byte past the limit tells a file that is too long, however long it grows.
        bytes.resize(limit + 1);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failure = System_Error_Text(errno);
                break;
            }
            if (got == 0)
                break;
            done += got;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (!failure.isEmpty())
        return Read::Failure(failure);
    return Read(std::optional<QByteArray>(std::move(bytes)));
}

// Linux writes standard output as it is given.
void Binary_Standard_Output() {}

} // namespace zp
