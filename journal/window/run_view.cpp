#include "run_view.h"

#include "answer_picture.h"
#include "items.h"
#include "judge.h"
#include "question_bank.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Answer_Column { C_No, C_Que, C_Diag, C_Sch, C_Crank, C_Marked, C_Verdict, C_Why, C_Count };

QString Marked_Text(const jr::Answer &a)
{
    const std::vector<int> marked = jr::Flag_Numbers(a.Marked().data(), 1, 65);
    if (vt::Kind_Of(a.Que) == vt::Que_Kind::Choice)
        return QStringLiteral("точка вопроса %1").arg(jr::Ranges_Text(marked));
    return marked.empty() ? QStringLiteral("—") : jr::Ranges_Text(marked);
}

QString Counter_Note(const jr::Answer &a)
{
    switch (a.Counter) {
    case jr::Stored::Right:
        return a.Right ? QString() : QStringLiteral("в протоколе засчитан как верный");
    case jr::Stored::Wrong:
        return a.Right ? QStringLiteral("в протоколе засчитан как неверный") : QString();
    case jr::Stored::Odd:
        return QStringLiteral("счётчик верных в протоколе изменился не на 0 и не на 1");
    case jr::Stored::Unknown:
        break;
    }
    return {};
}

} // namespace

TRun_View::TRun_View(std::shared_ptr<const jr::Journal> journal, uint32_t run, QWidget *parent)
    : QDialog(parent), Data(std::move(journal)), Shown(Data->Runs[run])
{
    setObjectName(QStringLiteral("Run_View"));
    const jr::Student_File &file = Data->Files[Shown.File];
    setWindowTitle(QStringLiteral("%1 — %2, %3").arg(file.Student, Shown.Regim, Shown.Date_Text));

    auto *top = new QVBoxLayout(this);
    L_Run = new QLabel;
    L_Run->setObjectName(QStringLiteral("L_Run"));
    QString head = QStringLiteral("<b>%1</b>, %2 · %3 · %4 · ответов: %5 · верных: %6 · оценка: %7 · время %8 · %9")
                       .arg(file.Student.toHtmlEscaped(), Shown.Group.toHtmlEscaped(), Shown.Date_Text.toHtmlEscaped(),
                            Shown.Regim.toHtmlEscaped())
                       .arg(Shown.Answers())
                       .arg(Shown.Good)
                       .arg(Shown.Mark)
                       .arg(Shown.Time.toHtmlEscaped(), jr::Status_Text(Shown).toHtmlEscaped());
    if (Shown.Disagrees)
        head += QStringLiteral("<br><span style=\"color:#b3261e\">Проверка по ключу ответов даёт %1 верных, "
                               "а счётчик в протоколе — %2: ответы, где они расходятся, отмечены.</span>")
                    .arg(Shown.Rejudged)
                    .arg(Shown.Good);
    L_Run->setText(head);
    L_Run->setWordWrap(true);
    top->addWidget(L_Run);

    auto *split = new QSplitter(Qt::Horizontal);
    Tw_Answers = new QTableWidget(int(Shown.Answers()), C_Count);
    Tw_Answers->setObjectName(QStringLiteral("Tw_Answers"));
    Tw_Answers->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Вопрос"), QStringLiteral("Диагр."),
                                           QStringLiteral("Схема"), QStringLiteral("Кривошип"),
                                           QStringLiteral("Отмечено"), QStringLiteral("Ответ"),
                                           QStringLiteral("Почему неверно")});
    Tw_Answers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tw_Answers->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tw_Answers->setSelectionMode(QAbstractItemView::SingleSelection);
    Tw_Answers->verticalHeader()->hide();
    Tw_Answers->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tw_Answers->horizontalHeader()->setStretchLastSection(true);
    for (uint32_t i = Shown.Begin; i < Shown.End; ++i) {
        const jr::Answer &a = file.Answers[i];
        const int row = int(i - Shown.Begin);
        const QStringList why = jr::Why_Wrong(a);
        const QString note = Counter_Note(a);
        const QString cells[C_Count] = {QString::number(a.No), QString::number(a.Que), QString::number(a.Diag),
                                        QString::number(a.Sch), QString::number(a.Crank), Marked_Text(a),
                                        a.Right ? QStringLiteral("верно") : QStringLiteral("неверно"),
                                        (why + (note.isEmpty() ? QStringList() : QStringList{u'⚠' + note})).join(QStringLiteral("; "))};
        for (int c = 0; c < C_Count; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == C_Verdict)
                item->setBackground(a.Right ? QColor(0xc8, 0xe6, 0xc9) : QColor(0xf8, 0xc8, 0xc4));
            if (c == C_Que)
                item->setToolTip(jr::Question_Text(a.Que));
            Tw_Answers->setItem(row, c, item);
        }
    }
    split->addWidget(Tw_Answers);

    auto *right = new QWidget;
    auto *rl = new QVBoxLayout(right);
    L_Question = new QLabel;
    L_Question->setObjectName(QStringLiteral("L_Question"));
    L_Question->setWordWrap(true);
    L_Why = new QLabel;
    L_Why->setObjectName(QStringLiteral("L_Why"));
    L_Why->setWordWrap(true);
    L_Picture = new QLabel;
    L_Picture->setObjectName(QStringLiteral("L_Picture"));
    auto *scroll = new QScrollArea;
    scroll->setWidget(L_Picture);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(490);
    L_Picture->setAlignment(Qt::AlignCenter);
    auto *legend = new QLabel(QStringLiteral("<span style=\"color:%1\">●</span> отмечено студентом &nbsp; "
                                             "<span style=\"color:%2\">○</span> ожидается по ключу")
                                  .arg(jr::Student_Colour.name(), jr::Expected_Colour.name()));
    rl->addWidget(L_Question);
    rl->addWidget(L_Why);
    rl->addWidget(scroll, 1);
    rl->addWidget(legend);
    split->addWidget(right);
    top->addWidget(split, 1);
    split->setSizes({760, 500});

    connect(Tw_Answers, &QTableWidget::itemSelectionChanged, this, [this] { Tw_AnswersSelect(); });
    if (Shown.Answers() > 0)
        Tw_Answers->selectRow(0);
    resize(1270, 660);
}

void TRun_View::Tw_AnswersSelect()
{
    const int row = Tw_Answers->currentRow();
    if (row < 0)
        return;
    const jr::Answer &a = Data->Files[Shown.File].Answers[Shown.Begin + uint32_t(row)];
    L_Question->setText(QStringLiteral("<b>Вопрос %1.</b> %2").arg(a.Que).arg(jr::Question_Text(a.Que).toHtmlEscaped()));
    const QStringList why = jr::Why_Wrong(a);
    L_Why->setText(a.Right ? QStringLiteral("Ответ верный. Схема %1, положение кривошипа %2.").arg(a.Sch).arg(a.Crank)
                           : QStringLiteral("Ответ неверный (%1). Схема %2, положение кривошипа %3.")
                                 .arg(why.join(QStringLiteral("; ")))
                                 .arg(a.Sch)
                                 .arg(a.Crank));
    L_Picture->setPixmap(QPixmap::fromImage(jr::Answer_Picture(a)));
}
