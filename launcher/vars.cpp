/*
 * Each setter converts a QString with zp::To_Cp1251 into a byte array of this unit and points the
 * matching text field of Pup_Data at that array's data.
 */
#include "vars.h"

#include "zplatform.h"

#include <QByteArray>

namespace Vars {

namespace {
QByteArray Name_Text;
QByteArray Group_Text;
QByteArray Date_Text;

void Store(QByteArray &storage, const char *&field, const QString &text)
{
    storage = zp::To_Cp1251(text);
    // The pointer stays valid until the next setter call for the same field reassigns storage.
    field = storage.constData();
}
} // namespace

TPup_Data Pup_Data = {"", "", "", ZARENT_REGIM_TESTING};
void *Lib_Handle = nullptr;

void Set_Name(const QString &text) { Store(Name_Text, Pup_Data.Name, text); }

void Set_Group(const QString &text) { Store(Group_Text, Pup_Data.Group, text); }

void Set_Date(const QString &text) { Store(Date_Text, Pup_Data.Date, text); }

} // namespace Vars
