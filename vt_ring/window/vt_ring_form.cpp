#include "vt_ring_form.h"

#include "answer_key.h"
#include "crank_art.h"
#include "crank_geometry.h"
#include "crank_model.h"
#include "diagram_art.h"
#include "marker_geometry.h"
#include "protocol.h"
#include "question_bank.h"
#include "sequencing.h"
#include "vars.h"
#include "zarent_contract.h"
#include "zplatform.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

using namespace vt;

namespace {

const QString Caption = QStringLiteral("Круговые диаграммы фаз газораспределения дизелей");
const QString Text_Cannot_Open = QStringLiteral("Не удалось открыть протокол. ");

const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// Sizes of the module's pictures as drawn; an image control may be a little smaller and
// then clips them.
QSize Resource_Size(const QString &name)
{
    const QString n = name.toUpper();
    if (n.startsWith(u"KRCYL_"))
        return {105, 92};
    if (n.startsWith(u"POINT_"))
        return {6, 6};
    if (n.startsWith(u"SCH_"))
        return {269, 361};
    if (n == u"FUEL_2T")
        return {39, 7};
    if (n == u"FUEL_4T")
        return {39, 8};
    if (n == u"SPIN")
        return {31, 23};
    return {};
}

QImage Load_Resource(const char *name)
{
    const QString n = QString::fromLatin1(name);
    return zp::loadBitmapResource(QStringLiteral(":/Vt_Ring"), n, Resource_Size(n));
}

// Qt's font cache outlives the module and keeps the family names it was asked for, so a
// name must not point into the module's own constant data, which goes with the library.
QFont Font_Px(const char *family, int px, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

void Set_Text_Colour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

QString Record_Text(const char *cp1251)
{
    return cp1251 ? zp::fromCp1251(QByteArrayView(cp1251)) : QString();
}

} // namespace

TVt_Ring_f::TVt_Ring_f(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A frame without title-bar buttons or system menu: the window is left through "Выход".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(Caption);
    setFont(Font_Px("MS Sans Serif", 11));
    move(10, 0);
    setFixedSize(779, 569);
    Build_Controls();
    FormCreate();
}

TVt_Ring_f::~TVt_Ring_f() = default;

void TVt_Ring_f::Connect_Handler(QPushButton *button, void (TVt_Ring_f::*handler)())
{
    connect(button, &QPushButton::clicked, this, [this, handler] { zp::guarded(this, [&] { (this->*handler)(); }); });
}

void TVt_Ring_f::Build_Controls()
{
    auto label = [this](QWidget *parent, const char *name, QRect geometry, const QString &caption,
                        const QColor &colour, int px) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        l->setFont(Font_Px("MS Sans Serif", px));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Set_Text_Colour(l, colour);
        return l;
    };
    auto button = [this](QWidget *parent, const char *name, QRect geometry, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        b->setAutoDefault(false);
        return b;
    };
    auto panel = [this](const char *name, QRect geometry) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(geometry);
        f->setFrameStyle(QFrame::Panel | QFrame::Raised);
        f->setLineWidth(1);
        return f;
    };

    Vopros = new QPlainTextEdit(this);
    Vopros->setObjectName(QStringLiteral("Vopros"));
    Vopros->setGeometry(5, 8, 473, 105);
    QFont vopros_font = Font_Px("Times New Roman", 16);
    Vopros->setFont(vopros_font);
    Vopros->setReadOnly(true);
    Vopros->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Vopros->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Vopros->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Vopros->setPlainText(QString(19, u'\n'));
    // The box takes no focus; its text stays in the window-text colour although disabled.
    QPalette vp = Vopros->palette();
    vp.setColor(QPalette::Disabled, QPalette::Text, vp.color(QPalette::Active, QPalette::WindowText));
    vp.setColor(QPalette::Disabled, QPalette::Base, vp.color(QPalette::Active, QPalette::Base));
    Vopros->setPalette(vp);
    Vopros->setEnabled(false);

    // Diagram panels, each with its picture and, in front of it, its markers.
    const std::array<const char *, 4> diag_panels{"Kr_2_1", "Kr_2_2", "Kr_4_1", "Kr_4_2"};
    std::array<QFrame *, 4> kr{};
    std::array<TImage *, 4> kri{};
    for (int d = 1; d <= Diagram_Count; ++d) {
        kr[d - 1] = panel(diag_panels[d - 1], QRect(5, 150, d == 4 ? 474 : 473, 417));
        kri[d - 1] = new TImage(kr[d - 1], Diagram_Picture_Name(d), QRect(Diagram_Picture_Pos(d), Diagram_Picture_Size));
        kri[d - 1]->Set_Picture(Draw_Diagram(d));
        connect(kri[d - 1], &TImage::Mouse_Moved, this, [this] { zp::guarded(this, [&] { Kr_4_2iMouseMove(); }); });
        for (int k = 1; k <= Marker_Count(d); ++k) {
            auto *m = new TImage(kr[d - 1], Marker_Name(d, k), QRect(Marker_Pos(d, k), QSize(6, 6)));
            connect(m, &TImage::Mouse_Moved, this, [this](TImage *s) { zp::guarded(this, [&] { i4_2_1MouseMove(s); }); });
            connect(m, &TImage::Clicked, this, [this](TImage *s) { zp::guarded(this, [&] { i4_2_1Click(s); }); });
        }
    }
    Kr_2_1 = kr[0]; Kr_2_2 = kr[1]; Kr_4_1 = kr[2]; Kr_4_2 = kr[3];
    Kr_2_1i = kri[0]; Kr_2_2i = kri[1]; Kr_4_1i = kri[2]; Kr_4_2i = kri[3];

    But_Back_Step = button(this, "But_Back_Step", {24, 120, 113, 22}, QStringLiteral("Шаг назад"));
    But_Diag_Sel = button(this, "But_Diag_Sel", {176, 120, 113, 22}, QStringLiteral("Выбор диаграммы"));
    But_Answer = button(this, "But_Answer", {336, 120, 113, 22}, QStringLiteral("ОТВЕТ"));
    But_Next_Que = button(this, "But_Next_Que", {490, 8, 121, 22}, QStringLiteral("Пропустить вопрос"));
    But_Que_Rew = button(this, "But_Que_Rew", {645, 8, 129, 22}, QStringLiteral("Просмотр ответов"));
    But_Que_Rew->setEnabled(false);
    But_Exit = button(this, "But_Exit", {718, 38, 55, 22}, QStringLiteral("Выход"));
    But_Scheme_Sel = button(this, "But_Scheme_Sel", {576, 120, 113, 22}, QStringLiteral("Выбор схемы"));

    Ques_Count = label(this, "Ques_Count", {488, 57, 153, 16}, QStringLiteral("Задано вопросов:"), Green, 13);
    Ques_Num = label(this, "Ques_Num", {652, 58, 19, 16}, QStringLiteral("00"), Blue, 13);
    Good_Answ_Count = label(this, "Good_Answ_Count", {487, 75, 154, 16}, QStringLiteral("Правильных ответов:"), Green, 13);
    Good_Que_Num = label(this, "Good_Que_Num", {652, 76, 20, 16}, QStringLiteral("00"), Blue, 13);
    L_Mark = label(this, "L_Mark", {487, 94, 130, 16}, QStringLiteral("Текущая оценка:"), Green, 13);
    Mark_Num = label(this, "Mark_Num", {659, 95, 12, 16}, QStringLiteral("2"), Blue, 13);
    L_Answ_All = label(this, "L_Answ_All", {489, 39, 153, 16}, QStringLiteral("Ответов в протоколе"), Green, 13);
    L_Answ_All->hide();
    L_All_Ans_Num = label(this, "L_All_Ans_Num", {652, 39, 19, 16}, QStringLiteral("00"), Blue, 13);
    L_All_Ans_Num->hide();
    L_FIO = label(this, "L_FIO", {487, 518, 50, 16}, QStringLiteral(" Студент:"), Green, 11);
    L_Name = label(this, "L_Name", {543, 518, 106, 16}, QStringLiteral("Инкогнито"), Red, 11);
    L_Gr = label(this, "L_Gr", {655, 518, 50, 16}, QStringLiteral(" Группа:"), Green, 11);
    L_Group = label(this, "L_Group", {698, 518, 72, 16}, QStringLiteral("      -----"), Red, 11);
    L_Reg = label(this, "L_Reg", {487, 542, 50, 16}, QStringLiteral(" Режим:"), Green, 11);
    L_Regim = label(this, "L_Regim", {543, 542, 106, 16}, QString(), Red, 11);
    L_Dt = label(this, "L_Dt", {657, 542, 40, 16}, QStringLiteral("Дата:"), Green, 11);
    L_Date = label(this, "L_Date", {703, 542, 47, 16}, QString(), Red, 11);

    Time_Box = new QGroupBox(QStringLiteral(" Время "), this);
    Time_Box->setObjectName(QStringLiteral("Time_Box"));
    Time_Box->setGeometry(682, 64, 87, 41);
    Time_Box->setFont(Font_Px("MS Sans Serif", 13));
    Set_Text_Colour(Time_Box, Green);
    L_Time = label(Time_Box, "L_Time", {22, 16, 49, 21}, QStringLiteral("00 : 00"), Blue, 16);

    // Scheme panels; within each, later controls lie in front of earlier ones.
    const QImage spin = Load_Resource("SPIN");
    auto scheme_picture = [this](QFrame *p, const char *name, const char *resource) {
        auto *img = new TImage(p, QString::fromLatin1(name), {2, 2, 268, 359});
        img->Set_Picture(Load_Resource(resource));
        return img;
    };
    auto part = [](QFrame *p, const char *name, QRect geometry, const char *resource, bool shown) {
        auto *img = new TImage(p, QString::fromLatin1(name), geometry);
        img->Set_Picture(Load_Resource(resource));
        img->setVisible(shown);
        return img;
    };
    auto spin_button = [&](QFrame *p, const char *name, QRect geometry) {
        auto *b = button(p, name, geometry, QString());
        b->setIcon(QIcon(QPixmap::fromImage(spin)));
        b->setIconSize(QSize(31, 23));
        b->setToolTip(QStringLiteral("Повернуть коленчатый вал на шаг вперёд"));
        return b;
    };
    auto piston = [](QFrame *p, const char *name, QRect geometry, int scheme) {
        auto *img = new TImage(p, QString::fromLatin1(name), geometry);
        img->Set_Picture(Draw_Piston(scheme));
        return img;
    };
    // The crank lies in front of the piston, so that the rod shows inside its skirt; it
    // takes no clicks.
    auto crank = [](QFrame *p, const char *name) {
        auto *img = new TImage(p, QString::fromLatin1(name), QRect(QPoint(0, 0), Scheme_Panel_Size));
        img->setAttribute(Qt::WA_TransparentForMouseEvents);
        return img;
    };
    // Above the rotate button: the step back, and above it the crank angle.
    const QImage spin_back = spin.mirrored(true, false).scaled(24, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    auto back_button = [&](QFrame *p, const char *name, const QPushButton *forward) {
        auto *b = button(p, name, {forward->x(), forward->y() - 21, 33, 20}, QString());
        b->setIcon(QIcon(QPixmap::fromImage(spin_back)));
        b->setIconSize(spin_back.size());
        b->setToolTip(QStringLiteral("Повернуть коленчатый вал на шаг назад"));
        return b;
    };
    auto angle_label = [&](QFrame *p, const char *name, const QPushButton *forward) {
        QLabel *l = label(p, name, {forward->x() - 20, forward->y() - 37, 53, 15}, QString(), Blue, 12);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setToolTip(QStringLiteral("Угол поворота коленчатого вала от ВМТ"));
        return l;
    };

    Sch_2_1 = panel("Sch_2_1", {494, 150, 272, 363});
    Sch_2_1i = scheme_picture(Sch_2_1, "Sch_2_1i", "SCH_2_1");
    KrCyl3 = part(Sch_2_1, "KrCyl3", {93, 87, 105, 90}, "KRCYL_21", true);
    Fuel3 = part(Sch_2_1, "Fuel3", {126, 172, 39, 7}, "FUEL_2T", false);
    Piston3 = piston(Sch_2_1, "Piston3", {106, 202, 79, 101}, 1);
    Crank3 = crank(Sch_2_1, "Crank3");
    SpinBtn3 = spin_button(Sch_2_1, "SpinBtn3", {224, 224, 33, 27});
    SpinBack3 = back_button(Sch_2_1, "SpinBack3", SpinBtn3);
    L_Crank3 = angle_label(Sch_2_1, "L_Crank3", SpinBtn3);

    Sch_2_2 = panel("Sch_2_2", {494, 150, 272, 363});
    Sch_2_2i = scheme_picture(Sch_2_2, "Sch_2_2i", "SCH_2_2");
    Piston4 = piston(Sch_2_2, "Piston4", {105, 242, 79, 101}, 2);
    Crank4 = crank(Sch_2_2, "Crank4");
    Fuel4 = part(Sch_2_2, "Fuel4", {125, 149, 39, 7}, "FUEL_2T", false);
    SpinBtn4 = spin_button(Sch_2_2, "SpinBtn4", {216, 320, 33, 27});
    SpinBack4 = back_button(Sch_2_2, "SpinBack4", SpinBtn4);
    L_Crank4 = angle_label(Sch_2_2, "L_Crank4", SpinBtn4);

    Sch_4_1 = panel("Sch_4_1", {494, 150, 272, 363});
    Sch_4_1i = scheme_picture(Sch_4_1, "Sch_4_1i", "SCH_4_1");
    KrCyl1 = part(Sch_4_1, "KrCyl1", {84, 105, 105, 92}, "KRCYL_41", true);
    Piston1 = piston(Sch_4_1, "Piston1", {98, 196, 77, 88}, 3);
    Crank1 = crank(Sch_4_1, "Crank1");
    Fuel1 = part(Sch_4_1, "Fuel1", {117, 190, 39, 8}, "FUEL_4T", false);
    SpinBtn1 = spin_button(Sch_4_1, "SpinBtn1", {216, 312, 33, 27});
    SpinBack1 = back_button(Sch_4_1, "SpinBack1", SpinBtn1);
    L_Crank1 = angle_label(Sch_4_1, "L_Crank1", SpinBtn1);

    Sch_4_2 = panel("Sch_4_2", {494, 150, 272, 363});
    Sch_4_2i = scheme_picture(Sch_4_2, "Sch_4_2i", "SCH_4_2");
    KrCyl2 = part(Sch_4_2, "KrCyl2", {84, 105, 105, 92}, "KRCYL_41", true);
    Piston2 = piston(Sch_4_2, "Piston2", {98, 197, 77, 88}, 4);
    Crank2 = crank(Sch_4_2, "Crank2");
    Fuel2 = part(Sch_4_2, "Fuel2", {117, 190, 39, 8}, "FUEL_4T", false);
    SpinBtn2 = spin_button(Sch_4_2, "SpinBtn2", {216, 312, 33, 27});
    SpinBack2 = back_button(Sch_4_2, "SpinBack2", SpinBtn2);
    L_Crank2 = angle_label(Sch_4_2, "L_Crank2", SpinBtn2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { zp::guarded(this, [&] { Timer1Timer(); }); });

    Connect_Handler(But_Back_Step, &TVt_Ring_f::But_Back_StepClick);
    Connect_Handler(But_Diag_Sel, &TVt_Ring_f::But_Diag_SelClick);
    Connect_Handler(But_Answer, &TVt_Ring_f::But_AnswerClick);
    Connect_Handler(But_Next_Que, &TVt_Ring_f::But_Next_QueClick);
    Connect_Handler(But_Que_Rew, &TVt_Ring_f::But_Que_RewClick);
    Connect_Handler(But_Exit, &TVt_Ring_f::But_ExitClick);
    Connect_Handler(But_Scheme_Sel, &TVt_Ring_f::But_Scheme_SelClick);
    Connect_Handler(SpinBtn1, &TVt_Ring_f::SpinBtn1Click);
    Connect_Handler(SpinBtn2, &TVt_Ring_f::SpinBtn2Click);
    Connect_Handler(SpinBtn3, &TVt_Ring_f::SpinBtn3Click);
    Connect_Handler(SpinBtn4, &TVt_Ring_f::SpinBtn4Click);
    Connect_Handler(SpinBack1, &TVt_Ring_f::SpinBack1Click);
    Connect_Handler(SpinBack2, &TVt_Ring_f::SpinBack2Click);
    Connect_Handler(SpinBack3, &TVt_Ring_f::SpinBack3Click);
    Connect_Handler(SpinBack4, &TVt_Ring_f::SpinBack4Click);

    // Keyboard order of the window's design; panels pass focus to their rotate buttons.
    const std::array<QWidget *, 11> tab_order{But_Diag_Sel, SpinBtn4, But_Scheme_Sel, But_Que_Rew, But_Back_Step, But_Answer,
                                              But_Next_Que, SpinBtn3, But_Exit, SpinBtn2, SpinBtn1};
    for (size_t i = 1; i < tab_order.size(); ++i)
        setTabOrder(tab_order[i - 1], tab_order[i]);
}

void TVt_Ring_f::FormCreate()
{
    for (int i = 1; i <= 4; ++i) {
        Diag_Panel(i)->hide();
        Sch_Panel(i)->hide();
    }
    // One generator for the run, seeded from the clock and the system's entropy: its draws
    // are uniform without re-seeding before each one.
    std::seed_seq seed{static_cast<unsigned>(std::random_device{}()),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    V.Rng.seed(seed);
    std::uniform_int_distribution<int> one_to_four(1, 4);
    V.Diag_Num = static_cast<uint8_t>(one_to_four(V.Rng));
    Diag_Panel(V.Diag_Num)->show();
    V.Sch_Num = static_cast<uint8_t>(one_to_four(V.Rng));
    Sch_Panel(V.Sch_Num)->show();

    for (int d = 1; d <= Diagram_Count; ++d) {
        QFrame *p = Diag_Panel(d);
        for (int k = 1; k <= Marker_Count(d); ++k)
            Diag_Markers[d][k] = p->findChild<TImage *>(Marker_Name(d, k), Qt::FindDirectChildrenOnly);
    }

    V.Marked.fill(0);
    V.Que_Used.fill(0);
    V.Que_Count = 0;
    V.Good_Count = 0;
    V.Time_Sec = 0;
    V.Time_Min = 0;
    V.Elapsed = 0;
    V.Time_Limit = 2700;
    V.Que_Id = 0;
    V.Test_Length = 15;
    V.Test_Done = 0;
}

QFrame *TVt_Ring_f::Diag_Panel(int d) const
{
    switch (d) {
    case 1: return Kr_2_1;
    case 2: return Kr_2_2;
    case 3: return Kr_4_1;
    case 4: return Kr_4_2;
    default: return nullptr;
    }
}

QFrame *TVt_Ring_f::Sch_Panel(int s) const
{
    switch (s) {
    case 1: return Sch_2_1;
    case 2: return Sch_2_2;
    case 3: return Sch_4_1;
    case 4: return Sch_4_2;
    default: return nullptr;
    }
}

TImage *TVt_Ring_f::Head_Image(int s) const
{
    switch (s) {
    case 1: return KrCyl3;
    case 3: return KrCyl1;
    case 4: return KrCyl2;
    default: return nullptr;
    }
}

TImage *TVt_Ring_f::Piston_Image(int s) const
{
    switch (s) {
    case 1: return Piston3;
    case 2: return Piston4;
    case 3: return Piston1;
    case 4: return Piston2;
    default: return nullptr;
    }
}

TImage *TVt_Ring_f::Fuel_Image(int s) const
{
    switch (s) {
    case 1: return Fuel3;
    case 2: return Fuel4;
    case 3: return Fuel1;
    case 4: return Fuel2;
    default: return nullptr;
    }
}

TImage *TVt_Ring_f::Crank_Image(int s) const
{
    switch (s) {
    case 1: return Crank3;
    case 2: return Crank4;
    case 3: return Crank1;
    case 4: return Crank2;
    default: return nullptr;
    }
}

QLabel *TVt_Ring_f::Crank_Label(int s) const
{
    switch (s) {
    case 1: return L_Crank3;
    case 2: return L_Crank4;
    case 3: return L_Crank1;
    case 4: return L_Crank2;
    default: return nullptr;
    }
}

int TVt_Ring_f::Shown_Marker_Count() const
{
    return Marker_Count(V.Diag_Num);
}

void TVt_Ring_f::Put_Bitmap(TImage *image, const char *name)
{
    // The window is closed and Work_Bmp released: nothing is drawn any more.
    if (!V.Work_Bmp)
        return;
    *V.Work_Bmp = Load_Resource(name);
    image->Set_Picture(*V.Work_Bmp);
}

void TVt_Ring_f::Add_Line(const QString &line)
{
    Vopros->appendPlainText(line);
}

void TVt_Ring_f::Show_Only_Diagram(uint8_t d)
{
    for (int i = 1; i <= 4; ++i)
        Diag_Panel(i)->setVisible(i == d);
}

void TVt_Ring_f::Show_Only_Scheme(uint8_t s)
{
    for (int i = 1; i <= 4; ++i)
        Sch_Panel(i)->setVisible(i == s);
}

void TVt_Ring_f::Set_Mode_Display(bool training)
{
    L_Regim->setText(training ? Regim_Training : Regim_Testing);
    But_Next_Que->setEnabled(training);
    But_Que_Rew->setEnabled(training);
}

// ---- Run start ----------------------------------------------------------------------

void TVt_Ring_f::Start_Run(TPup_Data *record)
{
    V.Pup = record;
    L_Name->setText(Record_Text(record->Name));
    L_Group->setText(Record_Text(record->Group));
    V.Prot_Name = Protocol_Path(L_Name->text());
    V.First_Answer = 1;
    Set_Mode_Display(Training());
    if (!Training() && Protocol_Exists(V.Prot_Name)) {
        const Retest_Check check = Check_Retest(V.Prot_Name, zp::today());
        if (check.Tested) {
            zp::messageBox(this,
                           QStringLiteral("Повторное выполнение теста в течение одного учебного дня не допускается. "
                                          "Работаем в режиме тренировки."),
                           Caption);
            V.Pup->Regim = ZARENT_REGIM_TRAINING;
            Set_Mode_Display(true);
        } else if (!check.Problem.isEmpty()) {
            zp::messageBox(this,
                           QStringLiteral("Не удалось проверить, выполнялся ли тест сегодня.\n") + check.Problem,
                           Caption);
        }
    }
    L_Date->setText(Record_Text(record->Date));
    show();
    Timer1->start();
}

void TVt_Ring_f::Begin_Questions()
{
    Set_Crank(V.Sch_Num, 5);
    Next_Question();
}

// ---- Crank mechanism ----------------------------------------------------------------

void TVt_Ring_f::Set_Crank(uint8_t s, uint8_t p)
{
    V.Crank_Pos = p;
    V.Sch_Num = s;
    QFrame *panel = Sch_Panel(s);
    if (!panel)
        return;
    if (panel->isHidden())
        panel->show();
    const std::optional<Crank_View> view = Crank_Model(s, p);
    // A position beyond the scheme's last one has no angle to show.
    Crank_Label(s)->setText(view ? QStringLiteral("φ = %1°").arg(std::lround(Crank_Angle(s, p))) : QString());
    if (!view)
        return;
    if (TImage *head = Head_Image(s); head && head->Tag != view->Head) {
        Put_Bitmap(head, view->Head_Bitmap);
        head->Tag = view->Head;
    }
    TImage *fuel = Fuel_Image(s);
    if (fuel->isHidden() == view->Spray)
        fuel->setVisible(view->Spray);
    TImage *piston = Piston_Image(s);
    piston->move(piston->x(), Piston_Top(s, p));
    Crank_Image(s)->Set_Picture(Draw_Crank(s, p));
}

void TVt_Ring_f::Spin(uint8_t scheme)
{
    V.Crank_Pos = Next_Position(scheme, V.Crank_Pos);
    Set_Crank(scheme, V.Crank_Pos);
}

void TVt_Ring_f::Spin_Back(uint8_t scheme)
{
    Set_Crank(scheme, Previous_Position(scheme, V.Crank_Pos));
}

void TVt_Ring_f::SpinBtn1Click() { Spin(3); }
void TVt_Ring_f::SpinBtn2Click() { Spin(4); }
void TVt_Ring_f::SpinBtn3Click() { Spin(1); }
void TVt_Ring_f::SpinBtn4Click() { Spin(2); }
void TVt_Ring_f::SpinBack1Click() { Spin_Back(3); }
void TVt_Ring_f::SpinBack2Click() { Spin_Back(4); }
void TVt_Ring_f::SpinBack3Click() { Spin_Back(1); }
void TVt_Ring_f::SpinBack4Click() { Spin_Back(2); }

// ---- Marking and panel selection ----------------------------------------------------

void TVt_Ring_f::i4_2_1MouseMove(TImage *sender)
{
    if (V.Review_Mode == 1 || V.Que_Id >= 82)
        return;
    if (!sender->Has_Picture())
        Put_Bitmap(sender, "Point_1");
}

void TVt_Ring_f::Kr_4_2iMouseMove()
{
    if (V.Review_Mode == 1 || V.Que_Id >= 82)
        return;
    const int count = Shown_Marker_Count();
    for (int k = 1; k <= count; ++k) {
        TImage *m = Diag_Markers[V.Diag_Num][k];
        if (m->Tag == 0)
            m->Clear_Picture();
    }
}

void TVt_Ring_f::i4_2_1Click(TImage *sender)
{
    if (V.Answer_Lock == 1)
        return;
    if (sender->Tag == 0) {
        sender->Tag = 1;
        Put_Bitmap(sender, "Point_2");
    }
    const int count = Shown_Marker_Count();
    for (int k = 1; k <= count; ++k) {
        if (Diag_Markers[V.Diag_Num][k] == sender) {
            V.Marked[k] = 1;
            V.Last_Mark = static_cast<uint8_t>(k);
            break;
        }
    }
    if (V.Que_Id >= 56 && V.Que_Id <= 81)
        V.Answer_Lock = 1;
}

void TVt_Ring_f::But_Back_StepClick()
{
    // Only a marker of the diagram on the screen is touched; a last mark made on another
    // diagram, or none yet, leaves every control alone.
    if (V.Last_Mark >= 1 && V.Last_Mark <= Shown_Marker_Count()) {
        TImage *m = Diag_Markers[V.Diag_Num][V.Last_Mark];
        m->Clear_Picture();
        m->Tag = 0;
    }
    if (V.Last_Mark >= 1 && V.Last_Mark <= 65)
        V.Marked[V.Last_Mark] = 0;
    V.Answer_Lock = 0;
}

void TVt_Ring_f::But_Diag_SelClick()
{
    V.Diag_Num = Next_Panel(V.Diag_Num);
    Show_Only_Diagram(V.Diag_Num);
}

void TVt_Ring_f::But_Scheme_SelClick()
{
    V.Sch_Num = Next_Panel(V.Sch_Num);
    Show_Only_Scheme(0);
    Set_Crank(V.Sch_Num, 5);
}

// ---- Questions ----------------------------------------------------------------------

void TVt_Ring_f::Clear_Markers()
{
    const int count = Shown_Marker_Count();
    for (int k = 1; k <= count; ++k) {
        TImage *m = Diag_Markers[V.Diag_Num][k];
        m->Clear_Picture();
        m->Tag = 0;
    }
}

void TVt_Ring_f::Next_Question()
{
    V.Answer_Lock = 0;
    V.Que_Id = static_cast<uint8_t>(Training() ? Next_Training_Id(V.Que_Id) : Draw_Test_Id(V.Que_Used, V.Rng));
    V.Exp.Exp_Marks.fill(0);
    V.Exp.Exp_Cranks.fill(0);
    V.Marked.fill(0);
    Vopros->clear();
    V.Que_Used[V.Que_Id - 1] = 1;
    ++V.Que_Count;
    Prot_Rec &staged = Staged(V.Que_Count);
    std::fill(std::begin(staged.Marks), std::end(staged.Marks), 0);
    Ques_Num->setText(QString::number(V.Que_Count));
    Put_Question();
}

void TVt_Ring_f::Put_Question()
{
    const Bank_Entry *q = Bank(V.Que_Id);
    if (!q)
        return;
    V.Que_Text1 = QString::fromUtf8(q->Text1);
    V.Que_Text2 = QString::fromUtf8(q->Text2);
    switch (q->Kind) {
    case Que_Kind::Arc:
        break;
    case Que_Kind::Point:
        Show_Only_Scheme(0);
        Set_Crank(q->Sch, q->Crank);
        if (q->Sets_Exp_Sch)
            V.Exp.Exp_Sch = q->Sch;
        break;
    case Que_Kind::Choice: {
        Show_Only_Diagram(q->Diag);
        V.Diag_Num = q->Diag;
        TImage *red = Diag_Markers[q->Diag][q->Red_Mark];
        if (red->Tag == 0) {
            red->Tag = 1;
            Put_Bitmap(red, "Point_2");
        }
        Staged(V.Que_Count).Marks[q->Red_Mark - 1] = 1;
        V.Answer_Lock = 1;
        break;
    }
    }
    Add_Line(V.Que_Text1 + V.Que_Text2);
}

void TVt_Ring_f::But_Next_QueClick()
{
    if (V.Review_Mode == 1) {
        // With no answer to show there is nothing to step to; the memo keeps its message.
        if (V.Review_Count == 0)
            return;
        Clear_Markers();
        Vopros->clear();
        V.Que_Count = V.Que_Count < V.Review_Count ? V.Que_Count + 1 : 1;
        Show_Answer(V.Que_Count, Answer_Form::Next);
        return;
    }
    Clear_Markers();
    Vopros->clear();
    --V.Que_Count;
    Next_Question();
}

// ---- Answer -------------------------------------------------------------------------

void TVt_Ring_f::But_AnswerClick()
{
    // The selection buttons bring any number back to 1..4, but a reviewed record may have
    // left another on the screen: no answer is judged or recorded against no panel.
    if (!Is_Panel_Number(V.Diag_Num) || !Is_Panel_Number(V.Sch_Num)) {
        zp::messageBox(this,
                       QStringLiteral("Не выбраны диаграмма и схема. Выберите их кнопками "
                                      "\"Выбор диаграммы\" и \"Выбор схемы\"."),
                       Caption);
        return;
    }

    Apply_Answer_Key(V.Que_Id, V.Diag_Num, V.Sch_Num, V.Exp);
    const bool wrong = Is_Wrong(V.Que_Id, V.Marked, V.Exp, V.Diag_Num, V.Sch_Num, V.Crank_Pos);
    const uint32_t good = V.Good_Count + (wrong ? 0 : 1);
    const uint8_t mark = Mark_For(good, V.Que_Count);

    // Nothing is counted that is not recorded: the counters change only once the answer
    // record is on the disk, so a failed write leaves the press without effect.
    Prot_Rec &rec = Staged(V.Que_Count);
    rec.No = Count_Byte(V.Que_Count);
    rec.Diag = V.Diag_Num;
    rec.Sch = V.Sch_Num;
    rec.Que = V.Que_Id;
    rec.Mark = mark;
    rec.Good = Count_Byte(good);
    rec.Crank = V.Crank_Pos;
    Set_Short(rec.Time, 8, L_Time->text());
    Set_Short(rec.Name, 17, L_Name->text());
    Set_Short(rec.Date, 8, Record_Text(V.Pup ? V.Pup->Date : nullptr));
    Set_Short(rec.Group, 9, L_Group->text());
    Set_Short(rec.Regim, 12, L_Regim->text());
    if (V.Que_Id < 82) {
        for (int k = 1; k <= 65; ++k)
            rec.Marks[k - 1] = V.Marked[k];
    }
    // The first record goes to a file that has none yet: a new one, or one that a failed
    // first answer left empty.
    Prot_Rec &first = V.Prot_Recs[0];
    first = Prot_Rec{};
    Set_Short(first.Time, 8, L_Time->text());
    Set_Short(first.Name, 17, L_Name->text());
    Set_Short(first.Date, 8, L_Date->text());
    Set_Short(first.Group, 9, L_Group->text());
    Set_Short(first.Regim, 12, L_Regim->text());
    Append_Answer(V.Prot_Name, first, rec, V.First_Answer == 1 ? If_Missing::Create : If_Missing::Fail);
    V.First_Answer = 0;

    V.Good_Count = good;
    V.Cur_Mark = mark;
    Good_Que_Num->setText(QString::number(V.Good_Count));
    Mark_Num->setText(QString::number(V.Cur_Mark));

    Clear_Markers();
    if (V.Que_Count < V.Test_Length || Training()) {
        Next_Question();
        return;
    }
    // The test is over. The answer button goes off with it: a further press would count
    // and record the last answer again.
    But_Que_Rew->setEnabled(true);
    But_Answer->setEnabled(false);
    V.Test_Done = 1;
    Timer1->stop();
}

// ---- Review -------------------------------------------------------------------------

void TVt_Ring_f::Start_Review()
{
    V.Prot_Recs.assign(Prot_Recs_Size, Prot_Rec{});
    V.Saved_Que_Count = V.Que_Count;
    V.Saved_Que_Id = V.Que_Id;
    if (!Protocol_Exists(V.Prot_Name)) {
        zp::messageBox(this, Text_Cannot_Open, Caption);
        return;
    }
    Clear_Markers();
    Vopros->clear();
    V.Review_Mode = 1;
    Timer1->stop();

    But_Que_Rew->setText(QStringLiteral("Прекратить просмотр"));
    But_Next_Que->setText(QStringLiteral("Следующий ответ"));
    But_Next_Que->setEnabled(true);
    Ques_Count->setText(QStringLiteral("Просмотрено ответов"));
    But_Answer->setEnabled(false);
    L_Answ_All->show();
    L_All_Ans_Num->show();
    Good_Que_Num->setText(QStringLiteral("00"));
    V.Review_Count = 0;

    Review_Read read;
    try {
        read = Read_Review_Tail(V.Prot_Name, Prot_Recs_Size - 1);
    } catch (const Protocol_Error &e) {
        zp::messageBox(this, Text_Cannot_Open + u'\n' + QString::fromUtf8(e.what()), Caption);
        Stop_Review();
        return;
    }
    V.Prot_Recs[0] = read.Has_First ? read.First : Prot_Rec{};
    for (const Prot_Rec &r : Select_Review(read.Candidates, Training(), zp::today()))
        V.Prot_Recs[++V.Review_Count] = r;

    const Prot_Rec &first = V.Prot_Recs[0];
    L_Name->setText(Get_Short(first.Name, 17));
    L_Date->setText(Get_Short(first.Date, 8));
    L_All_Ans_Num->setText(QString::number(V.Review_Count));
    L_Group->setText(Get_Short(first.Group, 9));
    if (V.Review_Count > 0)
        Show_Answer(1, Answer_Form::First);
    else
        Add_Line(QStringLiteral("В ФАЙЛЕ ПРОТОКОЛА НЕТ ОТВЕТОВ."));
}

void TVt_Ring_f::Show_Answer(unsigned n, Answer_Form form)
{
    const Prot_Rec r = V.Prot_Recs[n];
    L_Time->setText(Get_Short(r.Time, 8));
    if (form == Answer_Form::Next) {
        L_Date->setText(Get_Short(r.Date, 8));
        L_Regim->setText(Get_Short(r.Regim, 12));
        L_Name->setText(Get_Short(r.Name, 17));
        L_Group->setText(Get_Short(r.Group, 9));
    } else {
        V.Que_Count = 1;
    }
    Ques_Num->setText(QString::number(n));
    Mark_Num->setText(QString::number(r.Mark));
    Good_Que_Num->setText(QString::number(r.Good));
    V.Que_Id = r.Que;
    V.Diag_Num = r.Diag;
    V.Sch_Num = r.Sch;
    V.Crank_Pos = r.Crank;
    Put_Question();
    Show_Only_Diagram(V.Diag_Num);
    Show_Only_Scheme(V.Sch_Num);
    Set_Crank(V.Sch_Num, V.Crank_Pos);
    const int count = Shown_Marker_Count();
    for (int k = 1; k <= count; ++k) {
        if (r.Marks[k - 1] == 1)
            Put_Bitmap(Diag_Markers[V.Diag_Num][k], "Point_2");
    }
}

void TVt_Ring_f::Stop_Review()
{
    V.Prot_Recs.assign(Prot_Recs_Size, Prot_Rec{});
    if (!Training()) {
        Close_Window();
        return;
    }
    But_Que_Rew->setText(QStringLiteral("Просмотр ответов"));
    But_Next_Que->setText(QStringLiteral("Пропустить вопрос"));
    Ques_Count->setText(QStringLiteral("Задано вопросов"));
    But_Answer->setEnabled(true);
    L_Answ_All->hide();
    L_All_Ans_Num->hide();
    L_Regim->setText(Regim_Training);

    V.Review_Mode = 0;
    V.Que_Count = V.Saved_Que_Count - 1;
    V.Que_Id = V.Saved_Que_Id;
    Good_Que_Num->setText(QString::number(V.Good_Count));
    Mark_Num->setText(QString::number(V.Cur_Mark));
    Ques_Num->setText(QString::number(V.Que_Count));
    Timer1->start();

    Clear_Markers();
    Next_Question();
}

void TVt_Ring_f::But_Que_RewClick()
{
    if (V.Review_Mode == 0)
        Start_Review();
    else
        Stop_Review();
}

// ---- Clock and exit -----------------------------------------------------------------

void TVt_Ring_f::Timer1Timer()
{
    if (++V.Time_Sec == 60) {
        ++V.Time_Min;
        V.Time_Sec = 0;
    }
    L_Time->setText(Clock_Text(V.Time_Min, V.Time_Sec));
    if (Training())
        return;
    if (++V.Elapsed >= V.Time_Limit) {
        Timer1->stop();
        zp::messageBox(this, QStringLiteral("Время, отведенное на выполнение теста, истекло. Тест не выполнен."), Caption);
        Close_Window();
    }
}

void TVt_Ring_f::But_ExitClick()
{
    if (Training() || V.Test_Done == 1) {
        Close_Window();
        return;
    }
    if (zp::confirmWarning(this, QStringLiteral("Вы ответили не на все вопросы теста. Тест считается не выполненным. "
                                                "Завершить тестирование?")))
        Close_Window();
}

void TVt_Ring_f::Close_Window()
{
    if (V.Window_Closed)
        return;
    V.Window_Closed = 1;
    Timer1->stop();
    hide();
    FormClose();
}

void TVt_Ring_f::FormClose()
{
    zp_post_message(zp_find_window(ZARENT_LAUNCHER_CLASS, ZARENT_LAUNCHER_TITLE_CP1251), ZARENT_WM_USER);
    V.Work_Bmp.reset();
}

void TVt_Ring_f::closeEvent(QCloseEvent *event)
{
    // The frame offers no way out; a close the window manager sends anyway is refused,
    // so that the run is left only through "Выход" or the time limit.
    event->ignore();
}
