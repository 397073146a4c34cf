// What loading a section library does alike on every system; the loading itself is in
// zp_library_posix.cpp and zp_library_windows.cpp.
#include "zplatform.h"

#include "zarent_contract.h"
#include "zp_library.h"

namespace zp {

namespace {
bool Unloading = false;
} // namespace

QString Section_Library_File_Name(const QString &module_name)
{
    return module_name + QStringLiteral(ZARENT_MODULE_SUFFIX);
}

namespace detail {

bool Bare_File_Name(const QString &file_name)
{
    return !file_name.isEmpty() && !file_name.contains(u'/') && !file_name.contains(u'\\')
        && file_name != QStringLiteral(".") && file_name != QStringLiteral("..");
}

QString Refused(const QString &reason)
{
    return reason + QStringLiteral(" Раздел не запущен. Сообщите администратору.");
}

void Set_Unloading(bool unloading) { Unloading = unloading; }

} // namespace detail

bool Unloading_Library() { return Unloading; }

} // namespace zp
