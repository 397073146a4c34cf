/*
 * Shows a journal's problems to Qt views as a table of file and reason; Set_Journal swaps in the
 * shared journal inside a model reset, and the other methods read it, answering nothing while none
 * is set.
 */
#include "problems_model.h"

namespace jr {

void Problems_Model::Set_Journal(std::shared_ptr<const Journal> journal)
{
    beginResetModel();
    Data = std::move(journal);
    endResetModel();
}

int Problems_Model::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent gets no rows.
    return parent.isValid() || !Data ? 0 : int(Data->Problems.size());
}

int Problems_Model::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count; }

QVariant Problems_Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || !Data || size_t(index.row()) >= Data->Problems.size())
        return {};
    const Problem &p = Data->Problems[size_t(index.row())];
    // Any column but File shows the reason.
    return index.column() == File ? p.File : p.Reason;
}

QVariant Problems_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == File ? QStringLiteral("Файл") : QStringLiteral("Причина");
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace jr
