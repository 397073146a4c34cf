// The launcher's reading of a group list: any bytes as the list file's content, decoded,
// split into names, and each name checked and turned into its protocol's file name as the
// launcher and the module do.
#include "group_file.h"
#include "prot_name.h"

#include <QByteArray>

#include <cstdlib>

namespace {

// A broken promise of the readers is a finding like a crash.
void Expect(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList names = Group_List_Names(bytes);
    QString before_file;
    QString before_name;
    for (const QString &name : names) {
        Expect(!name.contains(u'\r') && !name.contains(u'\n') && !name.trimmed().isEmpty());
        Unstorable_Name_Problem(name);
        const QString file = vt::Safe_File_Name(name);
        // A protocol never lies outside its folder, never has a name too long for the file
        // systems, and two names never share one.
        Expect(!file.contains(u'/') && !file.contains(u'\\') && !file.contains(QChar(0)));
        Expect(file.toUtf8().size() + 4 <= 255);
        Expect(file != before_file || name == before_name);
        // Only a shortened name's file holds the marker before its digest.
        if (!file.contains(QStringLiteral("%7E")))
            Expect(vt::Name_Of_File(file) == name);
        before_file = file;
        before_name = name;
    }
    return 0;
}
