/*
 * Qt-string wrappers that encode to UTF-8, apply the byte-level rules of file_name.h and decode
 * the result; Protocol_Path then builds the relative report path from the safe name.
 */
#include "prot_name.h"

#include "file_name.h"

#include <QDir>

namespace vt {

QString Safe_File_Name(const QString &name)
{
    return QString::fromUtf8(Safe_File_Name_Utf8(name.toUtf8().toStdString()));
}

QString Name_Of_File(const QString &file_name)
{
    return QString::fromUtf8(Name_Of_File_Utf8(file_name.toUtf8().toStdString()));
}

QString Protocol_Path(const QString &name)
{
    return QDir::toNativeSeparators(QStringLiteral("Report/") + Safe_File_Name(name) + QStringLiteral(".pkd"));
}

} // namespace vt
