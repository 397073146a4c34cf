// The launcher's own state: the one registration record a module is handed, and the
// library of the module that runs now.
#pragma once

#include "zarent_contract.h"

#include <QString>

namespace Vars {

// The record lives for the whole run of the program; its texts point into storage of
// this unit and change only through the setters below.
extern TPup_Data Pup_Data;

// The loaded section library, or null.
extern void *Lib_Handle;

// Store the text in code page 1251 and point the record's field at it.
void Set_Name(const QString &text);
void Set_Group(const QString &text);
void Set_Date(const QString &text);

} // namespace Vars
