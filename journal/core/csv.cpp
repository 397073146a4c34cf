#include "csv.h"

#include "journal_view.h"

#include <QLocale>
#include <QStringList>

namespace jr {
namespace {

QString Quoted(const QString &field)
{
    if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n')
        && !field.contains(u'\r'))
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

QString Index_Text(std::optional<double> value)
{
    return value ? QLocale(QLocale::Russian, QLocale::Russia).toString(*value, 'f', 2)
                 : QStringLiteral("—");
}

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
    csv.Row({QStringLiteral("Вопрос"), QStringLiteral("Задан раз"), QStringLiteral("Доля верных"),
             QStringLiteral("Различающая способность"), QStringLiteral("Текст вопроса")});
    for (const Item_Stat &s : items)
        csv.Row({QString::number(s.Que), QString::number(s.Asked), Index_Text(s.Facility),
                 Index_Text(s.Discrimination), Question_Text(s.Que)});
    return csv.Bytes;
}

} // namespace jr
