// Group list files: "Списки/<group>.doc", plain text in code page 1251, one student
// name per line.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The lines of the text; a line ends with CR LF, LF or CR, and a break at the very end
// does not start another line.
QStringList Split_Lines(const QString &text);

// The names of the group's list file under the current folder; nullopt when the file
// cannot be opened or read.
std::optional<QStringList> Read_Group_List(const QString &group);
