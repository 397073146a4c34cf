// Section libraries on Linux. As a secure shell does with its keys, a library runs only when
// it and its folder belong to root or to the user running the program and no one else may
// write them. The checks look at the opened folder and the opened file, and the library is
// loaded through that very file: nothing put in place of it at the path after the check
// runs, and a link in the program's folder is refused rather than followed.
#include "zplatform.h"

#include "zp_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace zp {
namespace {

class Unique_Fd {
public:
    Unique_Fd() = default;
    explicit Unique_Fd(int fd) : Fd_(fd) {}
    Unique_Fd(Unique_Fd &&other) noexcept : Fd_(std::exchange(other.Fd_, -1)) {}
    Unique_Fd(const Unique_Fd &) = delete;
    Unique_Fd &operator=(const Unique_Fd &) = delete;
    ~Unique_Fd()
    {
        if (Fd_ >= 0)
            ::close(Fd_);
    }
    int Get() const { return Fd_; }
    int Release() { return std::exchange(Fd_, -1); }

private:
    int Fd_ = -1;
};

// A loaded library and the open file it was loaded through. The loader knows the library by
// the name "/proc/self/fd/N" and would hand out this library again for that name: the file
// stays open, and its number taken, as long as the library is mapped.
struct Loaded {
    void *Handle;
    int Fd;
};

QByteArray Through(int fd) { return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd); }

QString Shown(const QString &path) { return Elide_Middle(QDir::toNativeSeparators(path)); }

QString User_Name(uid_t uid)
{
    std::vector<char> buffer(4096);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QString::number(uid);
}

// Why what `st` describes must not be trusted, or empty: `what` is "Библиотека раздела" or
// "Папка программы", both of which read with "её".
QString Trust_Problem(const struct stat &st, const QString &what, const QString &path)
{
    if (st.st_uid != 0 && st.st_uid != ::getuid())
        return QStringLiteral("%1 %2 принадлежит пользователю %3, а не администратору (root) и не вам: "
                              "изменить её может другой пользователь.")
            .arg(what, Shown(path), User_Name(st.st_uid));
    const bool group = st.st_mode & S_IWGRP;
    const bool others = st.st_mode & S_IWOTH;
    if (!group && !others)
        return {};
    return QStringLiteral("%1 %2 доступна для записи %3: изменить её может не только владелец.")
        .arg(what, Shown(path), others ? QStringLiteral("всем пользователям") : QStringLiteral("группе пользователей"));
}

// The library at `path`, opened when it may be loaded. Otherwise no file, and the reason, or
// nothing when there is no library there.
struct Opened_Library {
    Unique_Fd File;
    QString Refusal;
};

Opened_Library Open_Trusted(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString library = QStringLiteral("Библиотека раздела %1").arg(Shown(path));
    Unique_Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return {};
    Unique_Fd file(::openat(dir.Get(), QFile::encodeName(info.fileName()).constData(),
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) {
        const int err = errno;
        if (err == ENOENT)
            return {};
        // The name's own last part is a link: the folder was opened already, so no link on
        // the way to it is left to loop.
        if (err == ELOOP)
            return {Unique_Fd(), detail::Refused(library + QStringLiteral(" — символическая ссылка, а не файл."))};
        return {Unique_Fd(), detail::Refused(library + QStringLiteral(" не открыта: %1.").arg(System_Error_Text(err)))};
    }
    struct stat st;
    if (::fstat(file.Get(), &st) != 0)
        return {Unique_Fd(), detail::Refused(library + QStringLiteral(": %1.").arg(System_Error_Text(errno)))};
    if (!S_ISREG(st.st_mode))
        return {Unique_Fd(), detail::Refused(library + QStringLiteral(": %1.").arg(Not_Regular_File_Text(st.st_mode)))};
    QString problem = Trust_Problem(st, QStringLiteral("Библиотека раздела"), path);
    if (problem.isEmpty()) {
        if (::fstat(dir.Get(), &st) != 0)
            return {Unique_Fd(),
                    detail::Refused(
                        QStringLiteral("Папка программы %1: %2.").arg(Shown(folder), System_Error_Text(errno)))};
        problem = Trust_Problem(st, QStringLiteral("Папка программы"), folder);
    }
    if (!problem.isEmpty())
        return {Unique_Fd(), detail::Refused(problem)};
    return {std::move(file), {}};
}

} // namespace

QString Load_Refusal(const QString &path) { return Open_Trusted(path).Refusal; }

void *Load_Section_Library(const QString &file_name, QString *refusal)
{
    if (!detail::Bare_File_Name(file_name))
        return nullptr;
    // The program's own folder, found from the running program: neither the current folder
    // nor a search path can put a library of its own in place of ours.
    Opened_Library opened = Open_Trusted(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(file_name));
    if (opened.File.Get() < 0) {
        if (refusal != nullptr && !opened.Refusal.isEmpty())
            *refusal = opened.Refusal;
        return nullptr;
    }
    // Unresolved symbols fail the load here rather than in the middle of a run.
    void *handle = ::dlopen(Through(opened.File.Get()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    return new Loaded{handle, opened.File.Release()};
}

void *Resolve_Symbol(void *library, const char *name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return ::dlsym(static_cast<Loaded *>(library)->Handle, name);
}

void Unload_Library(void *library)
{
    if (library == nullptr)
        return;
    auto *loaded = static_cast<Loaded *>(library);
    detail::Set_Unloading(true);
    ::dlclose(loaded->Handle);
    detail::Set_Unloading(false);
    // A library that stays mapped (one that holds a unique symbol) keeps its file open, so
    // that its name never stands for another library's file.
    if (void *still = ::dlopen(Through(loaded->Fd).constData(), RTLD_LAZY | RTLD_NOLOAD))
        ::dlclose(still);
    else
        ::close(loaded->Fd);
    delete loaded;
}

} // namespace zp
