#include "csv.h"

#include "journal_view.h"

#include <QStringList>

namespace jr {
namespace {

QString Quoted(const QString &field)
{
    if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString q = field;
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
