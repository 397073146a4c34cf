#include "items_model.h"

namespace jr {

void Items_Model::Set_Items(std::vector<Item_Stat> items)
{
    beginResetModel();
    Items = std::move(items);
    endResetModel();
}

int Items_Model::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Items.size()); }

int Items_Model::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Item_Column::Count); }

QVariant Items_Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= Items.size())
        return {};
    const auto column = Item_Column(index.column());
    switch (role) {
    case Qt::DisplayRole: return Item_Cell_Text(Items[size_t(index.row())], column);
    case Qt::TextAlignmentRole:
        if (column != Item_Column::Text)
            return int(Qt::AlignCenter);
        break;
    case Qt::ToolTipRole:
        // The text is cut at the window's edge; the tip shows it whole.
        if (column == Item_Column::Text)
            return Item_Cell_Text(Items[size_t(index.row())], column);
        break;
    default: break;
    }
    return {};
}

QVariant Items_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Item_Column_Title(Item_Column(section));
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && Item_Column(section) == Item_Column::Discrimination)
        return QStringLiteral(
            "Доля верных в верхней трети прогонов (по числу верных ответов) минус доля в нижней трети");
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace jr
