// What the loaders of the two systems share; not installed for users of the layer.
#pragma once

#include <QString>

namespace zp::detail {

// Whether file_name names a file and no folder: anything else could lead out of the
// program's folder.
bool Bare_File_Name(const QString &file_name);
// The refusal the launcher shows: the reason, then that the section does not run.
QString Refused(const QString &reason);
// Set while Unload_Library unloads a library (Unloading_Library).
void Set_Unloading(bool unloading);

} // namespace zp::detail
