#include "zplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "zarent_contract.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace zp {

namespace {

#ifndef _WIN32
// Whether users other than the owner of `path` may write it: its group's or everyone's
// write permission.
QString Open_To_Others(const QString &path, const QString &what)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const bool group = st.st_mode & S_IWGRP;
    const bool others = st.st_mode & S_IWOTH;
    if (!group && !others)
        return {};
    return QStringLiteral("%1 %2 доступна для записи %3.")
        .arg(what, Elide_Middle(QDir::toNativeSeparators(path)),
             others ? QStringLiteral("всем пользователям") : QStringLiteral("группе пользователей"));
}
#endif

} // namespace

QString Load_Refusal(const QString &path)
{
#ifdef _WIN32
    // The folder's and the file's access lists decide this on Windows; the installation
    // there puts the program where only administrators write.
    Q_UNUSED(path);
    return {};
#else
    QString found = Open_To_Others(path, QStringLiteral("Библиотека раздела"));
    if (found.isEmpty())
        found = Open_To_Others(QFileInfo(path).absolutePath(), QStringLiteral("Папка программы"));
    if (found.isEmpty())
        return {};
    return found
        + QStringLiteral(" Раздел не запущен: изменить её может не только владелец. "
                         "Сообщите администратору.");
#endif
}

QString Section_Library_File_Name(const QString &module_name)
{
    return module_name + QStringLiteral(ZARENT_MODULE_SUFFIX);
}

void *Load_Section_Library(const QString &file_name, QString *refusal)
{
    // A bare file name only: anything that names a folder could lead out of ours.
    if (file_name.isEmpty() || file_name.contains(u'/') || file_name.contains(u'\\') || file_name == QStringLiteral(".")
        || file_name == QStringLiteral("..")) {
        return nullptr;
    }
    // The absolute path keeps the loader from searching: neither the current folder
    // nor a search path can put a library of its own in place of ours.
    const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(file_name);
    if (!QFileInfo(path).isFile())
        return nullptr;
    if (const QString refused = Load_Refusal(path); !refused.isEmpty()) {
        if (refusal != nullptr)
            *refusal = refused;
        return nullptr;
    }
#ifdef _WIN32
    // What the library imports is looked up in its own folder (the program's) and the
    // system's only, never in the working folder or along PATH.
    return LoadLibraryExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
#else
    auto *library = new QLibrary(path);
    // Unresolved symbols fail the load here rather than in the middle of a run.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        delete library;
        return nullptr;
    }
    return library;
#endif
}

void *Resolve_Symbol(void *library, const char *name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return reinterpret_cast<void *>(static_cast<QLibrary *>(library)->resolve(name));
#endif
}

namespace {
bool Unloading = false;
} // namespace

void Unload_Library(void *library)
{
    if (library == nullptr)
        return;
    Unloading = true;
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(library));
#else
    auto *owned = static_cast<QLibrary *>(library);
    owned->unload();
    delete owned;
#endif
    Unloading = false;
}

bool Unloading_Library() { return Unloading; }

} // namespace zp
