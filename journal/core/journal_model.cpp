#include "journal_model.h"

#include <QColor>
#include <QFont>

namespace jr {
namespace {

QColor Mark_Colour(int mark)
{
    switch (mark) {
    case 2: return QColor(0xf2, 0x8b, 0x82);
    case 3: return QColor(0xfb, 0xbc, 0x74);
    case 4: return QColor(0xd4, 0xe1, 0x57);
    case 5: return QColor(0x81, 0xc9, 0x95);
    default: return {};
    }
}

} // namespace

// ---- Every run ----------------------------------------------------------------------------

void Journal_Model::Set_Journal(std::shared_ptr<const Journal> journal)
{
    beginResetModel();
    Data_ = std::move(journal);
    endResetModel();
}

int Journal_Model::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !Data_ ? 0 : int(Data_->Runs.size());
}

int Journal_Model::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Column::Count); }

QVariant Journal_Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !Data_ || size_t(index.row()) >= Data_->Runs.size())
        return {};
    const Run &run = Data_->Runs[size_t(index.row())];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole: return Cell_Text(*Data_, run, column);
    case Qt::BackgroundRole:
        // A run changed outside the program is never shown as a normal one: its whole row.
        if (run.Ledger == Check::Changed || run.Name_Differs)
            return QColor(0xf4, 0xb4, 0xb4);
        if (column == Column::Mark && Mark_Colour(Shown_Mark(run).value_or(0)).isValid())
            return Mark_Colour(*Shown_Mark(run));
        if (column == Column::Status && run.Ledger == Check::Unconfirmed)
            return QColor(0xe4, 0xe4, 0xe4);
        if (column == Column::Status && run.Disagrees)
            return QColor(0xff, 0xf3, 0xc4);
        break;
    case Qt::FontRole:
        // A voided run stays in the journal, struck through: it happened, but it does not count.
        if (run.Voided) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        break;
    case Qt::TextAlignmentRole:
        if (column >= Column::Answers && column <= Column::Time)
            return int(Qt::AlignCenter);
        break;
    case Qt::ToolTipRole:
        if (run.Ledger != Check::Confirmed || run.Name_Differs)
            return QStringLiteral("%1. Подробности — на вкладке «Проблемы».").arg(Status_Text(run));
        if (run.Disagrees)
            return QStringLiteral("Счётчик верных ответов в протоколе (%1) расходится с проверкой по ключу (%2).")
                .arg(run.Good)
                .arg(run.Rejudged);
        break;
    default: break;
    }
    return {};
}

QVariant Journal_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Column_Title(Column(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- The shown runs -----------------------------------------------------------------------

Journal_Proxy::Journal_Proxy(QObject *parent) : QSortFilterProxyModel(parent) { setSourceModel(&Runs); }

void Journal_Proxy::Set(std::shared_ptr<const Journal> journal, const Filter &filter)
{
    // The filter is made for the new journal before the rows of that journal are filtered.
    Passing = Run_Filter(*journal, filter);
    if (journal != Runs.Data())
        Runs.Set_Journal(std::move(journal));
    else
        invalidateFilter();
}

std::vector<uint32_t> Journal_Proxy::Rows() const
{
    std::vector<uint32_t> rows;
    rows.reserve(size_t(rowCount()));
    for (int r = 0; r < rowCount(); ++r)
        rows.push_back(Run_At(r));
    return rows;
}

uint32_t Journal_Proxy::Run_At(int row) const { return uint32_t(mapToSource(index(row, 0)).row()); }

std::optional<int> Journal_Proxy::Row_Of(uint32_t run) const
{
    const QModelIndex shown = mapFromSource(Runs.index(int(run), 0));
    return shown.isValid() ? std::optional<int>(shown.row()) : std::nullopt;
}

bool Journal_Proxy::filterAcceptsRow(int source_row, const QModelIndex &) const
{
    return Passing.Passes(Data()->Runs[size_t(source_row)]);
}

// Qt sorts in descending order by asking lessThan with the two runs swapped; the runs are
// swapped back here so that ties keep the default order either way, as in Select_Runs.
bool Journal_Proxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const Journal &journal = *Data();
    const Column column = Column(sortColumn());
    const Run &l = journal.Runs[size_t(left.row())], &r = journal.Runs[size_t(right.row())];
    return sortOrder() == Qt::DescendingOrder ? Before(journal, r, l, column, true)
                                              : Before(journal, l, r, column, false);
}

} // namespace jr
