// The journal table: every run of a folder as a row, and the proxy that shows the runs the
// filters let through in the order the lecturer chose.
#pragma once

#include "journal_data.h"
#include "journal_view.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <memory>
#include <optional>
#include <vector>

namespace jr {

// Row k is journal.Runs[k]; the columns are jr::Column.
class Journal_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Set_Journal(std::shared_ptr<const Journal> journal);
    const std::shared_ptr<const Journal> &Data() const { return Data_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const Journal> Data_;
};

// The runs of its own Journal_Model that the filter lets through, sorted as Select_Runs
// sorts them.
class Journal_Proxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit Journal_Proxy(QObject *parent = nullptr);
    // A new journal, a new filter or both.
    void Set(std::shared_ptr<const Journal> journal, const Filter &filter);
    const std::shared_ptr<const Journal> &Data() const { return Runs.Data(); }

    // The shown runs (indices into Data()->Runs), top to bottom.
    std::vector<uint32_t> Rows() const;
    uint32_t Run_At(int row) const;
    // The row that shows run, if it is shown.
    std::optional<int> Row_Of(uint32_t run) const;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    Journal_Model Runs;
    Run_Filter Passing;
};

} // namespace jr
