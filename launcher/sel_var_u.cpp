#include "sel_var_u.h"

#include "choice_list.h"
#include "group_file.h"
#include "section_label.h"
#include "vars.h"
#include "zp_look.h"
#include "zplatform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <array>

namespace {

const QString App_Caption = QStringLiteral("ЗАРЕНТ - система контроля знаний по разделам курса");
const QString Testing_Text = QStringLiteral("Тестирование");

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
const QColor Maroon(128, 0, 0);

// Whole-pixel glyph advances, as on the screens the layout was measured on: the labels'
// widths hold their captions exactly then.
constexpr zp::Font_Look Plain{.Full_Hinting = true};
constexpr zp::Font_Look Bold{.Bold = true, .Full_Hinting = true};
constexpr zp::Font_Look Bold_Italic{.Bold = true, .Italic = true, .Full_Hinting = true};

constexpr int Item_Height = 13;

// Where the window stands on the screen and its size with the frame.
const QRect Outer_Place(13, 1, 780, 596);

// Far more characters than the widest list can show in a row.
constexpr qsizetype Shown_Characters = 1024;

// Rows of the choice lists are 13 pixels high, as the lists' sizes are measured in them.
// A row draws only the start of its text: the rest lies beyond the list's right edge, and
// laying out a line of megabytes at every repaint would stall the window.
class TList_Row_Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), Item_Height};
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.truncate(Shown_Characters);
    }
};

QLabel *Title_Label(QWidget *parent, const char *name, const QRect &place, const QString &caption, const QFont &font,
                    const QColor &color)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_NoMousePropagation);
    zp::Set_Text_Colour(label, color);
    return label;
}

} // namespace

TSel_Var::TSel_Var(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Sel_Var"));
    setWindowTitle(zp::From_Cp1251(ZARENT_LAUNCHER_TITLE_CP1251));
    // The frame is not known before the window is shown; until then the client area
    // takes the whole outer size (Fit_Outer_Size).
    move(Outer_Place.topLeft());
    resize(Outer_Place.size());
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colors.color(QPalette::Button));
    setPalette(colors);
    setFont(zp::Font_Px("MS Sans Serif", 11, Plain));
    setMouseTracking(true);

    Label1 = Title_Label(this, "Label1", {72, 16, 221, 33}, QStringLiteral("ЗАРЕНТ"),
                         zp::Font_Px("Courier New", 29, Bold_Italic), Blue);
    Label4 =
        Title_Label(this, "Label4", {56, 136, 588, 27}, QStringLiteral("Система контроля знаний по разделам курса:"),
                    zp::Font_Px("Courier New", 24, Bold), Maroon);

    L_Vt_Ring =
        Section_Label("L_Vt_Ring", 176, 676, QStringLiteral("1. Круговые диаграммы фаз газораспределения дизелей."),
                      &TSel_Var::L_Vt_RingClick);
    L_Ind_Diag =
        Section_Label("L_Ind_Diag", 208, 676, QStringLiteral("2. Индикаторные диаграммы рабочих процессов дизелей."),
                      &TSel_Var::L_Ind_DiagClick);
    L_TA = Section_Label("L_TA", 240, 403, QStringLiteral("3. Топливо и продукты сгорания."), &TSel_Var::L_TAClick);
    L_Tb = Section_Label("L_Tb", 272, 650, QStringLiteral("4. Тепловой баланс двигателя внутреннего сгорания."),
                         &TSel_Var::L_TbClick);

    L_GroupList = List_Label("L_GroupList", 28, 154, QStringLiteral("Выберите Вашу группу:"));
    GroupList = Choice_List("GroupList", 32, 121, 65, &TSel_Var::GroupListClick);
    GroupList->addItems({QStringLiteral("Группа 1"), QStringLiteral("Группа 2"), QStringLiteral("Группа 3"),
                         QStringLiteral("Группа 4"), QStringLiteral("Группа 5"), QStringLiteral("Группа 6"),
                         QStringLiteral("Группа 7 "), QStringLiteral("Группа 8"), QStringLiteral("Группа 9"),
                         QStringLiteral("Группа 10")});

    L_NameList = List_Label("L_NameList", 300, 148, QStringLiteral("Выберите Ваше Ф.И.О.:"));
    NameList = Choice_List("NameList", 304, 137, 137, &TSel_Var::NameListClick);
    NameList->addItem(QStringLiteral("NoName"));

    L_ModeList = List_Label("L_ModeList", 580, 164, QStringLiteral("Выберите режим работы:"));
    ModeList = Choice_List("ModeList", 616, 89, 33, &TSel_Var::ModeListClick);
    ModeList->addItems({QStringLiteral("Тренировка"), Testing_Text});

    But_FIO_Ok = new QPushButton(QStringLiteral("Начать работу"), this);
    But_FIO_Ok->setObjectName(QStringLiteral("But_FIO_Ok"));
    But_FIO_Ok->setGeometry(618, 477, 86, 36);
    But_FIO_Ok->setAttribute(Qt::WA_NoMousePropagation);
    But_FIO_Ok->hide();
    connect(But_FIO_Ok, &QPushButton::clicked, this, [this] { zp::Guarded(this, [this] { But_FIO_OkClick(); }); });

    setTabOrder(But_FIO_Ok, GroupList);
    setTabOrder(GroupList, NameList);
    setTabOrder(NameList, ModeList);
}

TSection_Label *TSel_Var::Section_Label(const char *name, int top, int width, const QString &caption,
                                        void (TSel_Var::*click)())
{
    auto *label = new TSection_Label(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(16, top, width, 23);
    label->setFont(zp::Font_Px("Courier New", 21, Plain));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->Set_Font_Color(Black);
    connect(label, &TSection_Label::Mouse_Moved, this,
            [this, label] { zp::Guarded(this, [this, label] { L_Vt_RingMouseMove(label); }); });
    connect(label, &TSection_Label::Clicked, this,
            [this, click] { zp::Guarded(this, [this, click] { (this->*click)(); }); });
    return label;
}

QLabel *TSel_Var::List_Label(const char *name, int left, int width, const QString &caption)
{
    QLabel *label =
        Title_Label(this, name, {left, 400, width, 16}, caption, zp::Font_Px("MS Sans Serif", 13, Plain), Red);
    label->hide();
    return label;
}

QListWidget *TSel_Var::Choice_List(const char *name, int left, int width, int height, void (TSel_Var::*click)())
{
    auto *list = new TChoice_List(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(left, 424, width, height);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new TList_Row_Delegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    list->setAttribute(Qt::WA_NoMousePropagation);
    list->hide();
    connect(list, &TChoice_List::Clicked, this,
            [this, click] { zp::Guarded(this, [this, click] { (this->*click)(); }); });
    return list;
}

void TSel_Var::L_Vt_RingMouseMove(TSection_Label *Sender) { Sender->Set_Font_Color(Red); }

void TSel_Var::FormMouseMove()
{
    for (TSection_Label *label : {L_Vt_Ring, L_Ind_Diag, L_TA, L_Tb}) {
        if (label->Font_Color() == Red)
            label->Set_Font_Color(label->Tag == 0 ? Black : Green);
    }
}

void TSel_Var::Select_Section(TSection_Label *Sender)
{
    if (Sender->Tag == 0) {
        Sender->Tag = 1;
        for (TSection_Label *label : {L_Vt_Ring, L_Ind_Diag, L_TA, L_Tb}) {
            if (label != Sender) {
                label->Set_Font_Color(Black);
                label->Tag = 0;
            }
        }
    }
    L_GroupList->show();
    GroupList->show();
    for (QWidget *later : std::initializer_list<QWidget *>{L_NameList, NameList, L_ModeList, ModeList, But_FIO_Ok})
        later->hide();
}

void TSel_Var::L_Vt_RingClick() { Select_Section(L_Vt_Ring); }

void TSel_Var::L_Ind_DiagClick() { Select_Section(L_Ind_Diag); }

void TSel_Var::L_TAClick() { Select_Section(L_TA); }

void TSel_Var::L_TbClick() { Select_Section(L_Tb); }

void TSel_Var::GroupListClick()
{
    bool read = false;
    for (int i = 0; i < GroupList->count(); ++i) {
        const QListWidgetItem *item = GroupList->item(i);
        if (!item->isSelected())
            continue;
        Vars::Set_Group(item->text());
        const Group_List list = Read_Group_List(item->text());
        if (!list.Names) {
            // No name of this group can be picked: none of the earlier group's names stays
            // on offer, and nothing starts until a list is read.
            const QSignalBlocker quiet(NameList);
            NameList->clear();
            for (QWidget *later :
                 std::initializer_list<QWidget *>{L_NameList, NameList, L_ModeList, ModeList, But_FIO_Ok})
                later->hide();
            Vars::Set_Name(QString());
            Name_Picked = false;
            zp::Message_Box(this, list.Problem, App_Caption);
            return;
        }
        // Refilling the list is no pick of a name: the earlier pick stays until one is made.
        const QSignalBlocker quiet(NameList);
        NameList->clear();
        NameList->addItems(*list.Names);
        read = true;
    }
    if (read) {
        L_NameList->show();
        NameList->show();
    }
}

void TSel_Var::NameListClick()
{
    for (int i = 0; i < NameList->count(); ++i) {
        QListWidgetItem *item = NameList->item(i);
        if (item->isSelected()) {
            // A name that cannot cross intact is no pick: the student is told why, and
            // no other student's name stays picked.
            if (const QString problem = Unstorable_Name_Problem(item->text()); !problem.isEmpty()) {
                const QSignalBlocker quiet(NameList);
                item->setSelected(false);
                Vars::Set_Name(QStringLiteral("Noname"));
                Name_Picked = false;
                zp::Message_Box(this, problem, App_Caption);
                break;
            }
            Vars::Set_Name(item->text());
            Name_Picked = true;
            break;
        }
        Vars::Set_Name(QStringLiteral("Noname"));
        Name_Picked = false;
    }
    L_ModeList->show();
    ModeList->show();
}

void TSel_Var::ModeListClick()
{
    for (int i = 0; i < ModeList->count(); ++i) {
        const QListWidgetItem *item = ModeList->item(i);
        if (item->isSelected())
            Vars::Pup_Data.Regim = item->text() == Testing_Text ? ZARENT_REGIM_TESTING : ZARENT_REGIM_TRAINING;
    }
    But_FIO_Ok->show();
}

void TSel_Var::Restore_Window()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void TSel_Var::But_FIO_OkClick()
{
    // Every student without a name of the list would share one protocol, and the second
    // one's test of the day would count as a retest.
    if (!Name_Picked) {
        zp::Message_Box(this, QStringLiteral("Выберите Ваше Ф.И.О. в списке группы: без него тест не начинается."),
                        App_Caption);
        return;
    }
    Vars::Set_Date(zp::Today_Short_Date());
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();

    // A library left loaded by a failed start is released here, so that the load below
    // starts the module afresh.
    zp::Unload_Library(Vars::Lib_Handle);
    Vars::Lib_Handle = nullptr;

    static const std::array<const char *, 4> Modules = {ZARENT_MODULE_1, ZARENT_MODULE_2, ZARENT_MODULE_3,
                                                        ZARENT_MODULE_4};
    const std::array<TSection_Label *, 4> labels = {L_Vt_Ring, L_Ind_Diag, L_TA, L_Tb};
    QByteArray module;
    QString refusal;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i]->Tag == 1) {
            module = Modules[i];
            Vars::Lib_Handle =
                zp::Load_Section_Library(zp::Section_Library_File_Name(QString::fromLatin1(module)), &refusal);
            break;
        }
    }

    if (Vars::Lib_Handle == nullptr) {
        Restore_Window();
        zp::Message_Box(this,
                        refusal.isEmpty() ? QStringLiteral(
                            "Не найден один из служебных файлов. Работа с выбранным разделом невозможна.")
                                          : refusal,
                        App_Caption);
        return;
    }

    bool started = false;
    const auto create = reinterpret_cast<Zarent_Create_Fn>(
        zp::Resolve_Symbol(Vars::Lib_Handle, QByteArray(ZARENT_CREATE_PREFIX + module).constData()));
    if (create != nullptr && create(this) == 1) {
        const auto show = reinterpret_cast<Zarent_Show_Fn>(
            zp::Resolve_Symbol(Vars::Lib_Handle, QByteArray(ZARENT_SHOW_PREFIX + module).constData()));
        started = show != nullptr && show(this, &Vars::Pup_Data) != 0;
    }
    if (!started)
        Restore_Window();
}

void TSel_Var::Module_Done()
{
    zp::Unload_Library(Vars::Lib_Handle);
    Vars::Lib_Handle = nullptr;
    // The next student picks a name of their own before anything starts.
    Name_Picked = false;
    for (QWidget *control : std::initializer_list<QWidget *>{L_NameList, NameList, L_ModeList, ModeList, But_FIO_Ok,
                                                             L_GroupList, GroupList})
        control->hide();
    Restore_Window();
    // The window was hidden while the controls went, so Qt left its keyboard focus on one
    // of them: a key would still press the hidden start button for the previous student.
    // The window itself takes the keys until a list is shown again.
    setFocus();
}

bool TSel_Var::event(QEvent *event)
{
    if (event->type() == ZARENT_COMPLETION_EVENT) {
        zp::Guarded(this, [this] { Module_Done(); });
        return true;
    }
    return QWidget::event(event);
}

void TSel_Var::Fit_Outer_Size()
{
    if (Outer_Fitted || windowState() != Qt::WindowNoState)
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    if (frame == client)
        return;
    Outer_Fitted = true;
    resize(Outer_Place.width() - (frame.width() - client.width()),
           Outer_Place.height() - (frame.height() - client.height()));
    move(Outer_Place.topLeft());
}

void TSel_Var::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Fit_Outer_Size();
}

void TSel_Var::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    Fit_Outer_Size();
}

void TSel_Var::mouseMoveEvent(QMouseEvent *event)
{
    // Only moves over the bare surface arrive here: every control keeps its own.
    zp::Guarded(this, [this] { FormMouseMove(); });
    QWidget::mouseMoveEvent(event);
}

void TSel_Var::closeEvent(QCloseEvent *event)
{
    // Closing this window ends the program, even though hiding it for a module does not.
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}
