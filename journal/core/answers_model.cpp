/*
 * Presents the answers of one run as a read-only Qt table. The constructor locates the run's first
 * answer inside its file's answer array and formats every display cell once into Cells, so data()
 * only indexes that cache. The journal is held by shared_ptr, which keeps the raw Answers pointer
 * into its vectors valid for the model's life. Background and the question tooltip are worked out
 * on demand from the Answer itself.
 */
#include "answers_model.h"

#include "items.h"
#include "judge.h"
#include "question_bank.h"

#include <QColor>

namespace jr {
namespace {

QString Marked_Text(const Answer &a)
{
    // Ranges_Text formats the marked numbers. A choice question always gets the prefixed wording,
    // even when nothing is marked; other kinds show a dash for none.
    const std::vector<int> marked = Flag_Numbers(a.Marked().data(), 1, 65);
    if (vt::Kind_Of(a.Que) == vt::Que_Kind::Choice)
        return QStringLiteral("точка вопроса %1").arg(Ranges_Text(marked));
    return marked.empty() ? QStringLiteral("—") : Ranges_Text(marked);
}

QString Counter_Note(const Answer &a)
{
    // Compares the protocol's recorded counter with the verdict worked out here. A note appears
    // only when they disagree or when the counter moved by some other step; Unknown gives no note.
    switch (a.Counter) {
    case Stored::Right: return a.Right ? QString() : QStringLiteral("в протоколе засчитан как верный");
    case Stored::Wrong: return a.Right ? QStringLiteral("в протоколе засчитан как неверный") : QString();
    case Stored::Odd: return QStringLiteral("счётчик верных в протоколе изменился не на 0 и не на 1");
    case Stored::Unknown: break;
    }
    return {};
}

} // namespace

Answers_Model::Answers_Model(std::shared_ptr<const Journal> journal, uint32_t run, QObject *parent)
    : QAbstractTableModel(parent), Data(std::move(journal))
{
    // run must be a valid index into Runs. A run's answers are a contiguous slice of its file's
    // Answers starting at Begin, so row i maps to Answers[i].
    const Run &shown = Data->Runs[run];
    Answers = Data->Files[shown.File].Answers.data() + shown.Begin;
    for (uint32_t i = 0; i < shown.Answers(); ++i) {
        const Answer &a = Answers[i];
        const QStringList why = Why_Wrong(a);
        const QString note = Counter_Note(a);
        // The last column joins the Why_Wrong reasons and the counter note, prefixed with a
        // warning sign, with semicolons; e.g. two reasons and a note give three parts.
        Cells.push_back(
            {QString::number(a.No), QString::number(a.Que), QString::number(a.Diag), QString::number(a.Sch),
             QString::number(a.Crank), Marked_Text(a), a.Right ? QStringLiteral("верно") : QStringLiteral("неверно"),
             (why + (note.isEmpty() ? QStringList() : QStringList{u'⚠' + note})).join(QStringLiteral("; "))});
    }
}

int Answers_Model::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Cells.size()); }

int Answers_Model::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count; }

QVariant Answers_Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= Cells.size())
        return {};
    const Answer &a = Answers[index.row()];
    switch (role) {
    case Qt::DisplayRole: return Cells[size_t(index.row())][size_t(index.column())];
    case Qt::BackgroundRole:
        if (index.column() == Verdict)
            return a.Right ? QColor(0xc8, 0xe6, 0xc9) : QColor(0xf8, 0xc8, 0xc4);
        break;
    case Qt::ToolTipRole:
        if (index.column() == Que)
            return Question_Text(a.Que);
        break;
    default: break;
    }
    return {};
}

QVariant Answers_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString Titles[Count] = {QStringLiteral("№"),        QStringLiteral("Вопрос"),
                                          QStringLiteral("Диагр."),   QStringLiteral("Схема"),
                                          QStringLiteral("Кривошип"), QStringLiteral("Отмечено"),
                                          QStringLiteral("Ответ"),    QStringLiteral("Почему неверно")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Count)
        return Titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace jr
