// Section libraries on Windows. Who may change the program's folder and its libraries is
// decided there by the access lists the installation gives the folder (only administrators
// write it); this loader does not read those lists, so a folder or a library whose rights
// were widened afterwards is not refused here. It refuses a link in place of a library.
#include "zplatform.h"

#include "zp_library.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

namespace zp {

QString Load_Refusal(const QString &path)
{
    const DWORD attributes =
        GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    return detail::Refused(QStringLiteral("Библиотека раздела %1 — символическая ссылка, а не файл.")
                               .arg(Elide_Middle(QDir::toNativeSeparators(path))));
}

void *Load_Section_Library(const QString &file_name, QString *refusal)
{
    if (!detail::Bare_File_Name(file_name))
        return nullptr;
    // The absolute path keeps the loader from searching: neither the current folder nor a
    // search path can put a library of its own in place of ours.
    const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(file_name);
    if (const QString refused = Load_Refusal(path); !refused.isEmpty()) {
        if (refusal != nullptr)
            *refusal = refused;
        return nullptr;
    }
    // What the library imports is looked up in its own folder (the program's) and the
    // system's only, never in the working folder or along PATH.
    return LoadLibraryExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void *Resolve_Symbol(void *library, const char *name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void Unload_Library(void *library)
{
    if (library == nullptr)
        return;
    detail::Set_Unloading(true);
    FreeLibrary(static_cast<HMODULE>(library));
    detail::Set_Unloading(false);
}

} // namespace zp
