// The files of the folder that could not be used, with the reason for each.
#pragma once

#include "journal_data.h"

#include <QAbstractTableModel>

#include <memory>

namespace jr {

class Problems_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { File, Reason, Count };

    using QAbstractTableModel::QAbstractTableModel;
    void Set_Journal(std::shared_ptr<const Journal> journal);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const Journal> Data;
};

} // namespace jr
