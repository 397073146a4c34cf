// Group list files: "Списки/<group>.doc", plain text, one student name per line: UTF-8
// when the file is valid UTF-8, code page 1251 otherwise; a byte-order mark in front of
// either is no part of the first name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The lines of the text; a line ends with CR LF, LF or CR, and a break at the very end
// does not start another line.
QStringList Split_Lines(const QString &text);

// The text of a list file's bytes.
QString Decode_Group_List(const QByteArray &bytes);

// The names of a list file's bytes: its lines, decoded, without the lines of blanks only.
QStringList Group_List_Names(const QByteArray &bytes);

// Lists lie in a folder others than the lecturer may write to. A list is read only when it
// is a regular file of at most Max_Group_List_Bytes in a lists folder that is no link, both
// opened without following a link and without waiting on them.
constexpr qsizetype Max_Group_List_Bytes = 4 * 1024 * 1024;

// The group's list "<lists_folder>/<group>.doc": its names, or none, with Problem saying
// which list could not be read and why (Missing when there is no such file or folder). A
// line of blanks only is no name and is left out.
struct Group_List {
    std::optional<QStringList> Names;
    QString Problem;
    bool Missing = false;
};
Group_List Read_Group_List(const QString &lists_folder, const QString &group);

// The group's list in "Списки" under the current folder, where the launcher keeps them.
Group_List Read_Group_List(const QString &group);

// Names cross to a module as NUL-terminated code page 1251 text: a name holding a NUL or a
// character the code page lacks would reach it as another name, and could share another
// student's protocol. The message that says so, or empty for a name that crosses intact.
QString Unstorable_Name_Problem(const QString &name);
