/*
 * Presents a list of Item_Stat as a flat Qt table whose rows follow the list's order and whose
 * columns are the Item_Column values. Cell and header texts come from items.cpp, and the model
 * adds greying, highlighting, alignment and tool tips.
 */
#include "items_model.h"

#include <QColor>

namespace jr {

// The reset tells attached views to drop and reread every row, since the new list may differ in
// length.
void Items_Model::Set_Items(std::vector<Item_Stat> items)
{
    beginResetModel();
    Items = std::move(items);
    endResetModel();
}

// A valid parent is a cell, and cells have no children in a flat table.
int Items_Model::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Items.size()); }

int Items_Model::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Item_Column::Count); }

QVariant Items_Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= Items.size())
        return {};
    const auto column = Item_Column(index.column());
    const Item_Stat &stat = Items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return Item_Cell_Text(stat, column);
    case Qt::ForegroundRole:
        // Every cell of a question with too few answers is greyed, not just one column.
        if (stat.Few())
            return QColor(Qt::gray);
        break;
    case Qt::BackgroundRole:
        // Only the two cells that show or explain a negative discrimination get the pale red.
        if (stat.Negative() && (column == Item_Column::Discrimination || column == Item_Column::Note))
            return QColor(0xf8, 0xc4, 0xbe);
        break;
    case Qt::TextAlignmentRole:
        if (column != Item_Column::Text)
            return int(Qt::AlignCenter);
        break;
    case Qt::ToolTipRole:
        // The text is cut at the window's edge; the tip shows it whole.
        if (column == Item_Column::Text)
            return Item_Cell_Text(stat, column);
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
        return QStringLiteral("Точечно-бисериальная корреляция ответа на вопрос с числом верных ответов "
                              "на остальные вопросы теста: чем выше, тем лучше вопрос отделяет сильных от слабых");
    // Vertical headers and other roles fall back to the base class, which numbers the rows.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace jr
