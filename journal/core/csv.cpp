#include "csv.h"

#include "journal_view.h"

#include <QStringList>

namespace jr {
namespace {

// A spreadsheet computes a cell that begins with one of these: a name like "=HYPERLINK(...)"
// typed at the module's registration would run as a formula on the lecturer's computer.
bool Looks_Like_Formula(const QString &field)
{
    return !field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front());
}

// Such a cell is written as text, the way spreadsheets read it: quoted, with a leading "'".
QString Quoted(const QString &field)
{
    const bool formula = Looks_Like_Formula(field);
    if (!formula && !field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString q = formula ? u'\'' + field : field;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

class Csv {
public:
    Csv() { Bytes = QByteArray("\xEF\xBB\xBF"); }
    void Row(const QStringList &fields)
    {
        QStringList quoted;
        for (const QString &f : fields)
            quoted << Quoted(f);
        Bytes += quoted.join(u';').toUtf8() + "\r\n";
    }
    QByteArray Bytes;
};

} // namespace

QByteArray Journal_Csv(const Journal &journal, const std::vector<uint32_t> &runs)
{
    Csv csv;
    QStringList header;
    for (int c = 0; c < int(Column::Count); ++c)
        header << Column_Title(Column(c));
    csv.Row(header);
    for (uint32_t i : runs) {
        QStringList row;
        for (int c = 0; c < int(Column::Count); ++c)
            row << Cell_Text(journal, journal.Runs[i], Column(c));
        csv.Row(row);
    }
    return csv.Bytes;
}

QByteArray Items_Csv(const std::vector<Item_Stat> &items)
{
    Csv csv;
    QStringList header;
    for (int c = 0; c < int(Item_Column::Count); ++c)
        header << Item_Column_Title(Item_Column(c));
    csv.Row(header);
    for (const Item_Stat &s : items) {
        QStringList row;
        for (int c = 0; c < int(Item_Column::Count); ++c)
            row << Item_Cell_Text(s, Item_Column(c));
        csv.Row(row);
    }
    return csv.Bytes;
}

QByteArray Rows_Csv(const std::vector<QStringList> &rows)
{
    Csv csv;
    for (const QStringList &row : rows)
        csv.Row(row);
    return csv.Bytes;
}

} // namespace jr
