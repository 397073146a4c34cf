#include "group_file.h"

#include "zplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString Problem(const QString &path, const QString &what)
{
    return QStringLiteral("Список группы %1 не прочитан: %2.")
        .arg(zp::elideMiddle(QDir::toNativeSeparators(path)), what);
}

QString Too_Large()
{
    return QStringLiteral("файл длиннее %1 байт, такого списка группы не бывает").arg(Max_Group_List_Bytes);
}

} // namespace

QStringList Split_Lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QString Decode_Group_List(const QByteArray &bytes)
{
    // Every editor of today writes UTF-8; a list in code page 1251 is almost never valid
    // UTF-8, since its letters are not followed by the continuation bytes UTF-8 needs.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? zp::fromCp1251(bytes) : text;
}

Group_List Read_Group_List(const QString &group)
{
    const QString path = QStringLiteral("Списки/") + group + QStringLiteral(".doc");
    QByteArray bytes;
#ifdef _WIN32
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isSymLink() || !info.isFile())
        return {std::nullopt, Problem(path, zp::notRegularFileText(GetFileAttributesW(
                                                 reinterpret_cast<const wchar_t *>(path.utf16()))))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, Problem(path, file.errorString())};
    bytes = file.read(Max_Group_List_Bytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, Problem(path, file.errorString())};
#else
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        return {std::nullopt, Problem(path, zp::systemErrorText(errno))};
    }
    QString what;
    struct stat st;
    if (::fstat(fd, &st) < 0)
        what = zp::systemErrorText(errno);
    else if (!S_ISREG(st.st_mode))
        what = zp::notRegularFileText(st.st_mode);
    // One read of the whole file keeps even a long list quick to load; a file that grows
    // meanwhile is read only to one byte past the limit.
    bytes.resize(what.isEmpty() ? Max_Group_List_Bytes + 1 : 0);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            what = zp::systemErrorText(errno);
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (!what.isEmpty())
        return {std::nullopt, Problem(path, what)};
    bytes.truncate(got);
#endif
    if (bytes.size() > Max_Group_List_Bytes)
        return {std::nullopt, Problem(path, Too_Large())};
    return {Split_Lines(Decode_Group_List(bytes)), {}};
}

QString Unstorable_Name_Problem(const QString &name)
{
    const bool nul = name.contains(QChar(0));
    if (!nul && zp::fromCp1251(zp::toCp1251(name)) == name)
        return {};
    QString lacking;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 && !lacking.contains(c) && zp::toCp1251(QStringView(&c, 1)) == "?")
            lacking += c;
        if (lacking.size() == 10)
            break;
    }
    QString text = QStringLiteral("Ф.И.О. «%1» нельзя записать в протокол: ").arg(zp::elideMiddle(name));
    if (nul)
        text += QStringLiteral("в нём есть нулевой символ");
    if (!lacking.isEmpty())
        text += (nul ? QStringLiteral(" и знаки") : QStringLiteral("в нём есть знаки"))
              + QStringLiteral(", которых нет в кодировке Windows-1251: ") + lacking;
    return text + QStringLiteral(". Исправьте список группы.");
}
