// The answers of one run: the question, what the student showed, the verdict by the answer
// key and why it is wrong.
#pragma once

#include "journal_data.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace jr {

class Answers_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { No, Que, Diag, Sch, Crank, Marked, Verdict, Why, Count };

    Answers_Model(std::shared_ptr<const Journal> journal, uint32_t run, QObject *parent = nullptr);
    const Answer &Answer_At(int row) const { return Answers[row]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const Journal> Data;
    const Answer *Answers = nullptr; // the run's first answer; the rows follow it in its file
    // Worked out once: the reasons go through the answer key.
    std::vector<std::array<QString, Count>> Cells;
};

} // namespace jr
