// The item analysis as a table, hardest question on top; the columns are jr::Item_Column.
#pragma once

#include "items.h"

#include <QAbstractTableModel>

#include <vector>

namespace jr {

class Items_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Set_Items(std::vector<Item_Stat> items);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Item_Stat> Items;
};

} // namespace jr
