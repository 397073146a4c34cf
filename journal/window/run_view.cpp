/*
 * Shows one run of a shared journal as a dialog: a header with the run's counts and status, a
 * read-only table of its answers from Answers_Model, and beside it the selected answer's question,
 * verdict and picture. Selecting a row calls Tw_AnswersSelect, which fills the labels and keeps
 * the answer's picture at full size in Picture. Fit_Picture then scales that picture to the scroll
 * area, and runs again whenever the dialog is resized or the splitter is moved. Shown refers into
 * Data->Runs, so it stays valid only while Data holds the journal.
 */
#include "run_view.h"

#include "answer_picture.h"
#include "answer_sheet.h"
#include "answers_model.h"
#include "items.h"
#include "journal_window.h"
#include "judge.h"

#include "zplatform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

// Shown is bound through Data, not through journal, because journal has been moved into Data by
// then; Data is declared first, so it is already set. run must index Data->Runs.
TRun_View::TRun_View(std::shared_ptr<const jr::Journal> journal, uint32_t run, QWidget *parent)
    : QDialog(parent), Data(std::move(journal)), Run_Index(run), Shown(Data->Runs[run])
{
    setObjectName(QStringLiteral("Run_View"));
    const jr::Student_File &file = Data->Files[Shown.File];
    setWindowTitle(QStringLiteral("%1 — %2, %3").arg(file.Student, Shown.Regim, Shown.Date_Text));

    auto *top = new QVBoxLayout(this);
    L_Run = new QLabel;
    L_Run->setObjectName(QStringLiteral("L_Run"));
    // The label takes rich text, so every text from the journal is HTML-escaped. The first arg
    // fills %1 to %4, and each later arg fills the next lowest placeholder.
    QString head = QStringLiteral("<b>%1</b>, %2 · %3 · %4 · ответов: %5 · верных: %6 · оценка: %7 · время %8 · %9")
                       .arg(file.Student.toHtmlEscaped(), Shown.Group.toHtmlEscaped(), Shown.Date_Text.toHtmlEscaped(),
                            Shown.Regim.toHtmlEscaped())
                       .arg(Shown.Answers())
                       .arg(Shown.Good)
                       .arg(Shown.Mark)
                       .arg(Shown.Time.toHtmlEscaped(), jr::Status_Text(Shown).toHtmlEscaped());
    // Shown when re-judging by the answer key gives a different count of right answers from the
    // protocol's own count.
    if (Shown.Disagrees)
        head += QStringLiteral("<br><span style=\"color:#b3261e\">Проверка по ключу ответов даёт %1 верных, "
                               "а счётчик в протоколе — %2: ответы, где они расходятся, отмечены.</span>")
                    .arg(Shown.Rejudged)
                    .arg(Shown.Good);
    L_Run->setText(head);
    L_Run->setWordWrap(true);
    But_Sheet = new QPushButton(QStringLiteral("Лист ответов (PDF)..."));
    But_Sheet->setObjectName(QStringLiteral("But_Sheet"));
    // A run with no answers has no sheet to write.
    But_Sheet->setEnabled(Shown.Answers() > 0);
    connect(But_Sheet, &QPushButton::clicked, this, [this] { But_SheetClick(); });
    auto *head_row = new QHBoxLayout;
    head_row->addWidget(L_Run, 1);
    head_row->addWidget(But_Sheet, 0, Qt::AlignTop);
    top->addLayout(head_row);

    auto *split = new QSplitter(Qt::Horizontal);
    Answers = new jr::Answers_Model(Data, run, this);
    Tw_Answers = new QTableView;
    Tw_Answers->setObjectName(QStringLiteral("Tw_Answers"));
    Tw_Answers->setModel(Answers);
    Tw_Answers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tw_Answers->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tw_Answers->setSelectionMode(QAbstractItemView::SingleSelection);
    Tw_Answers->verticalHeader()->hide();
    Tw_Answers->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tw_Answers->horizontalHeader()->setStretchLastSection(true);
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
    // The picture is scaled down to the area, so that both diagrams of a wrong answer and
    // the scheme of a crank question are seen whole; its legend is drawn in it.
    Picture_Area = new QScrollArea;
    Picture_Area->setWidget(L_Picture);
    Picture_Area->setWidgetResizable(true);
    Picture_Area->setMinimumWidth(490);
    L_Picture->setAlignment(Qt::AlignCenter);
    rl->addWidget(L_Question);
    rl->addWidget(L_Why);
    rl->addWidget(Picture_Area, 1);
    split->addWidget(right);
    top->addWidget(split, 1);
    split->setSizes({500, 760});
    // Moving the splitter resizes the picture area but not the dialog, so resizeEvent alone would
    // leave the picture at its old scale.
    connect(split, &QSplitter::splitterMoved, this, [this] { Fit_Picture(); });

    // Connected before selectRow(0), so the first answer is filled in when the dialog opens. With
    // no answers nothing is selected, and the right side stays empty.
    connect(Tw_Answers->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Tw_AnswersSelect(); });
    if (Shown.Answers() > 0)
        Tw_Answers->selectRow(0);
    resize(1270, 660);
}

void TRun_View::Tw_AnswersSelect()
{
    // Invalid when the selection has been cleared; the labels then keep the last answer shown.
    const QModelIndex current = Tw_Answers->currentIndex();
    if (!current.isValid())
        return;
    const jr::Answer &a = Answers->Answer_At(current.row());
    L_Question->setText(
        QStringLiteral("<b>Вопрос %1.</b> %2").arg(a.Que).arg(jr::Question_Text(a.Que).toHtmlEscaped()));
    const QStringList why = jr::Why_Wrong(a);
    L_Why->setText(a.Right ? QStringLiteral("Ответ верный. Схема %1, положение кривошипа %2.").arg(a.Sch).arg(a.Crank)
                           : QStringLiteral("Ответ неверный (%1). Схема %2, положение кривошипа %3.")
                                 .arg(why.join(QStringLiteral("; ")))
                                 .arg(a.Sch)
                                 .arg(a.Crank));
    // Kept unscaled, so that each refit scales from the full image and never from an already
    // shrunken copy.
    Picture = jr::Answer_Picture(a);
    Fit_Picture();
}

void TRun_View::Fit_Picture()
{
    if (Picture.isNull())
        return;
    // 4 pixels are kept back so the scaled picture fits the viewport without bringing up scroll
    // bars.
    const QSize room = Picture_Area->viewport()->size() - QSize(4, 4);
    // Scaled to fit, but never enlarged. A 1000×600 picture in a 496×496 room gives 496×297. A
    // 300×200 picture gives 300×200, equal to its own size, so it is shown as it is.
    const QSize fit = Picture.size().scaled(room, Qt::KeepAspectRatio).boundedTo(Picture.size());
    L_Picture->setPixmap(QPixmap::fromImage(
        fit == Picture.size() ? Picture : Picture.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TRun_View::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The base class runs first, so the viewport already has its new size when the picture is
    // fitted.
    Fit_Picture();
}

void TRun_View::But_SheetClick()
{
    // An empty path means the user cancelled the dialog.
    const QString path =
        TJournal_Window::Ask_Path(this, TJournal_Window::Path_Kind::Pdf, jr::Answer_Sheet_Name(*Data, Run_Index));
    if (path.isEmpty())
        return;
    // A success is silent; only a failure is reported, under the dialog's title.
    const zp::Result<int> written = jr::Write_Answer_Sheet(*Data, Run_Index, path);
    if (!written)
        zp::Message_Box(this, written.Message(), windowTitle());
}
