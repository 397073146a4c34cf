/*
 * Builds the module's fixed-size window by hand and shows on it whatever the run controller asks
 * for. The constructor lays out the question box, the buttons and the labels, four stacked diagram
 * panels with their markers, and four stacked scheme panels with their crank parts. It wires every
 * signal through zp::Guarded to a handler that forwards to Run_, then attaches itself to Run_ and
 * lets it draw the first state. The run then drives the window through Set_Caption, Set_Enabled,
 * Show_Crank, Show_Marker and the other display methods. Named pictures pass through the shared
 * work bitmap, which the window releases when it closes.
 */
#include "vt_ring_form.h"

#include "crank_art.h"
#include "crank_geometry.h"
#include "crank_model.h"
#include "diagram_art.h"
#include "marker_geometry.h"
#include "run_controller.h"
#include "sequencing.h"
#include "zarent_contract.h"
#include "zp_look.h"
#include "zplatform.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

using namespace vt;

namespace {

// Serves as the window title and as the caption of every message box Tell shows.
const QString Caption_Text = QStringLiteral("Круговые диаграммы фаз газораспределения дизелей");

// Green is used for captions, blue for the run's figures and the crank angle, and red for the
// student's name, group, mode and date.
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// Sizes of the module's pictures as drawn; an image control may be a little smaller and
// then clips them.
QSize Resource_Size(const QString &name)
{
    // Names are matched in upper case, so POINT_ covers the Point_1 and Point_2 markers; a name
    // not listed gives an empty size.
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
    // Each picture comes from the :/Vt_Ring resource prefix, with the size Resource_Size gives it.
    const QString n = QString::fromLatin1(name);
    return zp::Load_Bitmap_Resource(QStringLiteral(":/Vt_Ring"), n, Resource_Size(n));
}

// A control of the layout: its name and the member of the window that holds it.
template <class W>
struct Named {
    // Holds the object name and a pointer to the window member that receives the created widget,
    // so the layout tables can fill the members in a loop.
    const char *Name;
    W *TVt_Ring_f::*Member;
};

// The diagram panels by number 1..4, each with its picture.
constexpr std::array<Named<QFrame>, 4> Diagram_Panels{{
    {"Kr_2_1", &TVt_Ring_f::Kr_2_1},
    {"Kr_2_2", &TVt_Ring_f::Kr_2_2},
    {"Kr_4_1", &TVt_Ring_f::Kr_4_1},
    {"Kr_4_2", &TVt_Ring_f::Kr_4_2},
}};
// Indexed like Diagram_Panels: entry d - 1 receives the picture of diagram d.
constexpr std::array<TImage * TVt_Ring_f::*, 4> Diagram_Pictures{&TVt_Ring_f::Kr_2_1i, &TVt_Ring_f::Kr_2_2i,
                                                                 &TVt_Ring_f::Kr_4_1i, &TVt_Ring_f::Kr_4_2i};

// What each scheme panel holds, by scheme number 1..4. Within a panel later controls lie
// in front of earlier ones: the picture, the head, the piston, the crank, then the rotate
// button, the step back above it and the crank angle above that; the fuel spray lies
// behind the piston on scheme 1 and in front of the crank on the others.
struct Scheme_Layout {
    Named<QFrame> Panel;
    Named<TImage> Picture;
    const char *Picture_Resource;
    Named<TImage> Head; // Name null: the scheme has no head image
    QRect Head_Place;
    const char *Head_Resource;
    Named<TImage> Fuel;
    QRect Fuel_Place;
    const char *Fuel_Resource;
    // Chooses whether the fuel spray is created before the piston or after the crank; Qt stacks
    // later siblings in front, so the creation order decides what covers what.
    bool Fuel_Behind_Piston;
    Named<TImage> Piston;
    QRect Piston_Place;
    Named<TImage> Crank;
    Named<QPushButton> Spin;
    QRect Spin_Place;
    Named<QPushButton> Back;
    Named<QLabel> Angle;
};

// Laid out by hand: one group of controls a line, in the order of the fields.
// clang-format off
const std::array<Scheme_Layout, 4> Scheme_Layouts{{
    {{"Sch_2_1", &TVt_Ring_f::Sch_2_1}, {"Sch_2_1i", &TVt_Ring_f::Sch_2_1i}, "SCH_2_1",
     {"KrCyl3", &TVt_Ring_f::KrCyl3}, {93, 87, 105, 90}, "KRCYL_21",
     {"Fuel3", &TVt_Ring_f::Fuel3}, {126, 172, 39, 7}, "FUEL_2T", true,
     {"Piston3", &TVt_Ring_f::Piston3}, {106, 202, 79, 101},
     {"Crank3", &TVt_Ring_f::Crank3},
     {"SpinBtn3", &TVt_Ring_f::SpinBtn3}, {224, 224, 33, 27},
     {"SpinBack3", &TVt_Ring_f::SpinBack3}, {"L_Crank3", &TVt_Ring_f::L_Crank3}},
    {{"Sch_2_2", &TVt_Ring_f::Sch_2_2}, {"Sch_2_2i", &TVt_Ring_f::Sch_2_2i}, "SCH_2_2",
     {nullptr, nullptr}, {}, nullptr,
     {"Fuel4", &TVt_Ring_f::Fuel4}, {125, 149, 39, 7}, "FUEL_2T", false,
     {"Piston4", &TVt_Ring_f::Piston4}, {105, 242, 79, 101},
     {"Crank4", &TVt_Ring_f::Crank4},
     {"SpinBtn4", &TVt_Ring_f::SpinBtn4}, {216, 320, 33, 27},
     {"SpinBack4", &TVt_Ring_f::SpinBack4}, {"L_Crank4", &TVt_Ring_f::L_Crank4}},
    {{"Sch_4_1", &TVt_Ring_f::Sch_4_1}, {"Sch_4_1i", &TVt_Ring_f::Sch_4_1i}, "SCH_4_1",
     {"KrCyl1", &TVt_Ring_f::KrCyl1}, {84, 105, 105, 92}, "KRCYL_41",
     {"Fuel1", &TVt_Ring_f::Fuel1}, {117, 190, 39, 8}, "FUEL_4T", false,
     {"Piston1", &TVt_Ring_f::Piston1}, {98, 196, 77, 88},
     {"Crank1", &TVt_Ring_f::Crank1},
     {"SpinBtn1", &TVt_Ring_f::SpinBtn1}, {216, 312, 33, 27},
     {"SpinBack1", &TVt_Ring_f::SpinBack1}, {"L_Crank1", &TVt_Ring_f::L_Crank1}},
    {{"Sch_4_2", &TVt_Ring_f::Sch_4_2}, {"Sch_4_2i", &TVt_Ring_f::Sch_4_2i}, "SCH_4_2",
     {"KrCyl2", &TVt_Ring_f::KrCyl2}, {84, 105, 105, 92}, "KRCYL_41",
     {"Fuel2", &TVt_Ring_f::Fuel2}, {117, 190, 39, 8}, "FUEL_4T", false,
     {"Piston2", &TVt_Ring_f::Piston2}, {98, 197, 77, 88},
     {"Crank2", &TVt_Ring_f::Crank2},
     {"SpinBtn2", &TVt_Ring_f::SpinBtn2}, {216, 312, 33, 27},
     {"SpinBack2", &TVt_Ring_f::SpinBack2}, {"L_Crank2", &TVt_Ring_f::L_Crank2}},
}};
// clang-format on

// The buttons the run enables, in the order of vt::Button.
constexpr std::array<QPushButton * TVt_Ring_f::*, 3> Run_Buttons{&TVt_Ring_f::But_Answer, &TVt_Ring_f::But_Next_Que,
                                                                 &TVt_Ring_f::But_Que_Rew};

// Every button of the window is made here: named, placed in its parent's coordinates and not
// auto-default.
QPushButton *Make_Button(QWidget *parent, const char *name, QRect geometry, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

// px sets the font size in pixels, and the text is anchored at the top left whatever the label's
// height.
QLabel *Make_Label(QWidget *parent, const char *name, QRect geometry, const QString &caption, const QColor &colour,
                   int px)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    l->setFont(zp::Font_Px("MS Sans Serif", px));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    zp::Set_Text_Colour(l, colour);
    return l;
}

// Every diagram and scheme panel is a raised frame with a one-pixel line.
QFrame *Make_Panel(QWidget *parent, const char *name, QRect geometry)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(geometry);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(1);
    return f;
}

// A picture control takes its image at creation; with a null image it draws nothing.
TImage *Make_Picture(QFrame *panel, const char *name, QRect geometry, const QImage &picture)
{
    auto *img = new TImage(panel, QString::fromLatin1(name), geometry);
    img->Set_Picture(picture);
    return img;
}

} // namespace

TVt_Ring_f::TVt_Ring_f(QWidget *owner, Run_Controller &run, std::unique_ptr<QImage> &work_bmp)
    : QWidget(owner, Qt::Window), Run_(run), Work_Bmp_(work_bmp)
{
    // The window is not deleted on close; it lives until the module instance deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A frame without title-bar buttons or system menu: the window is left through "Выход".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(Caption_Text);
    setFont(zp::Font_Px("MS Sans Serif", 11));
    move(10, 0);
    setFixedSize(779, 569);
    // The controls must exist before FormCreate, because the run draws into them as soon as it is
    // attached and created.
    Build_Controls();
    FormCreate();
}

TVt_Ring_f::~TVt_Ring_f() = default;

void TVt_Ring_f::Connect_Handler(QPushButton *button, void (TVt_Ring_f::*handler)())
{
    // handler is a member pointer captured by value, so one lambda shape serves every button, and
    // each call runs inside zp::Guarded with this window.
    connect(button, &QPushButton::clicked, this, [this, handler] { zp::Guarded(this, [&] { (this->*handler)(); }); });
}

void TVt_Ring_f::Build_Controls()
{
    // A label whose caption the run sets starts with the run's caption.
    auto run_label = [this](QWidget *parent, const char *name, QRect geometry, Caption which, const QColor &colour,
                            int px) {
        QLabel *l = Make_Label(parent, name, geometry, Run_.Caption_Of(which), colour, px);
        Caption_Labels_[static_cast<size_t>(which)] = l;
        return l;
    };

    Vopros = new QPlainTextEdit(this);
    Vopros->setObjectName(QStringLiteral("Vopros"));
    Vopros->setGeometry(5, 8, 473, 105);
    Vopros->setFont(zp::Font_Px("Times New Roman", 16));
    Vopros->setReadOnly(true);
    Vopros->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Vopros->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Vopros->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box starts filled with empty lines; the run's Clear_Question and Add_Line replace them.
    Vopros->setPlainText(QString(19, u'\n'));
    // The box takes no focus; its text stays in the window-text colour although disabled.
    QPalette vp = Vopros->palette();
    vp.setColor(QPalette::Disabled, QPalette::Text, vp.color(QPalette::Active, QPalette::WindowText));
    vp.setColor(QPalette::Disabled, QPalette::Base, vp.color(QPalette::Active, QPalette::Base));
    Vopros->setPalette(vp);
    // While disabled, the box takes neither focus nor selection, and the palette above keeps it
    // readable.
    Vopros->setEnabled(false);

    Build_Diagrams();

    But_Back_Step = Make_Button(this, "But_Back_Step", {24, 120, 113, 22}, QStringLiteral("Шаг назад"));
    But_Diag_Sel = Make_Button(this, "But_Diag_Sel", {176, 120, 113, 22}, QStringLiteral("Выбор диаграммы"));
    But_Answer = Make_Button(this, "But_Answer", {336, 120, 113, 22}, QStringLiteral("ОТВЕТ"));
    But_Next_Que = Make_Button(this, "But_Next_Que", {490, 8, 121, 22}, Run_.Caption_Of(Caption::But_Next_Que));
    But_Que_Rew = Make_Button(this, "But_Que_Rew", {645, 8, 129, 22}, Run_.Caption_Of(Caption::But_Que_Rew));
    // Review starts disabled; the run enables it through Set_Enabled.
    But_Que_Rew->setEnabled(false);
    But_Exit = Make_Button(this, "But_Exit", {718, 38, 55, 22}, QStringLiteral("Выход"));
    But_Scheme_Sel = Make_Button(this, "But_Scheme_Sel", {576, 120, 113, 22}, QStringLiteral("Выбор схемы"));

    Ques_Count = run_label(this, "Ques_Count", {488, 57, 153, 16}, Caption::Ques_Count, Green, 13);
    Ques_Num = run_label(this, "Ques_Num", {652, 58, 19, 16}, Caption::Ques_Num, Blue, 13);
    Good_Answ_Count =
        Make_Label(this, "Good_Answ_Count", {487, 75, 154, 16}, QStringLiteral("Правильных ответов:"), Green, 13);
    Good_Que_Num = run_label(this, "Good_Que_Num", {652, 76, 20, 16}, Caption::Good_Que_Num, Blue, 13);
    L_Mark = Make_Label(this, "L_Mark", {487, 94, 130, 16}, QStringLiteral("Текущая оценка:"), Green, 13);
    Mark_Num = run_label(this, "Mark_Num", {659, 95, 12, 16}, Caption::Mark_Num, Blue, 13);
    L_Answ_All = Make_Label(this, "L_Answ_All", {489, 39, 153, 16}, QStringLiteral("Ответов в протоколе"), Green, 13);
    // The protocol count stays hidden until Show_Protocol_Count shows both of its labels.
    L_Answ_All->hide();
    L_All_Ans_Num = run_label(this, "L_All_Ans_Num", {652, 39, 19, 16}, Caption::L_All_Ans_Num, Blue, 13);
    L_All_Ans_Num->hide();
    L_FIO = Make_Label(this, "L_FIO", {487, 518, 50, 16}, QStringLiteral(" Студент:"), Green, 11);
    L_Name = run_label(this, "L_Name", {543, 518, 106, 16}, Caption::L_Name, Red, 11);
    L_Gr = Make_Label(this, "L_Gr", {655, 518, 50, 16}, QStringLiteral(" Группа:"), Green, 11);
    L_Group = run_label(this, "L_Group", {698, 518, 72, 16}, Caption::L_Group, Red, 11);
    L_Reg = Make_Label(this, "L_Reg", {487, 542, 50, 16}, QStringLiteral(" Режим:"), Green, 11);
    L_Regim = run_label(this, "L_Regim", {543, 542, 106, 16}, Caption::L_Regim, Red, 11);
    L_Dt = Make_Label(this, "L_Dt", {657, 542, 40, 16}, QStringLiteral("Дата:"), Green, 11);
    L_Date = run_label(this, "L_Date", {703, 542, 47, 16}, Caption::L_Date, Red, 11);

    // L_Time is a child of this group box, so its rectangle is relative to the box, not to the
    // window.
    Time_Box = new QGroupBox(QStringLiteral(" Время "), this);
    Time_Box->setObjectName(QStringLiteral("Time_Box"));
    Time_Box->setGeometry(682, 64, 87, 41);
    Time_Box->setFont(zp::Font_Px("MS Sans Serif", 13));
    zp::Set_Text_Colour(Time_Box, Green);
    L_Time = run_label(Time_Box, "L_Time", {22, 16, 49, 21}, Caption::L_Time, Blue, 16);

    Build_Schemes();

    // The timer is created stopped: Set_Clock starts and stops it, and each one-second tick goes
    // to Run_.Tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { zp::Guarded(this, [&] { Timer1Timer(); }); });

    Connect_Handler(But_Back_Step, &TVt_Ring_f::But_Back_StepClick);
    Connect_Handler(But_Diag_Sel, &TVt_Ring_f::But_Diag_SelClick);
    Connect_Handler(But_Answer, &TVt_Ring_f::But_AnswerClick);
    Connect_Handler(But_Next_Que, &TVt_Ring_f::But_Next_QueClick);
    Connect_Handler(But_Que_Rew, &TVt_Ring_f::But_Que_RewClick);
    Connect_Handler(But_Exit, &TVt_Ring_f::But_ExitClick);
    Connect_Handler(But_Scheme_Sel, &TVt_Ring_f::But_Scheme_SelClick);

    // Keyboard order of the window's design; panels pass focus to their rotate buttons.
    const std::array<QWidget *, 11> tab_order{But_Diag_Sel,  SpinBtn4,   But_Scheme_Sel, But_Que_Rew,
                                              But_Back_Step, But_Answer, But_Next_Que,   SpinBtn3,
                                              But_Exit,      SpinBtn2,   SpinBtn1};
    // Each pair of neighbours is linked, so eleven widgets take ten setTabOrder calls.
    for (size_t i = 1; i < tab_order.size(); ++i)
        setTabOrder(tab_order[i - 1], tab_order[i]);
}

// Diagram panels, each with its picture and, in front of it, its markers.
void TVt_Ring_f::Build_Diagrams()
{
    // All four panels share one place, 5,150, and Show_Only_Diagram shows one of them at a time;
    // the fourth panel is one pixel wider.
    for (int d = 1; d <= Diagram_Count; ++d) {
        QFrame *panel = Make_Panel(this, Diagram_Panels[d - 1].Name, QRect(5, 150, d == 4 ? 474 : 473, 417));
        this->*Diagram_Panels[d - 1].Member = panel;
        // Diagrams_ is indexed by diagram number 1..4, as Diag_Markers and Schemes_ are.
        Diagrams_[d] = panel;
        auto *picture = new TImage(panel, Diagram_Picture_Name(d), QRect(Diagram_Picture_Pos(d), Diagram_Picture_Size));
        picture->Set_Picture(Draw_Diagram(d));
        this->*Diagram_Pictures[d - 1] = picture;
        // Markers are created after the picture, so they lie in front of it: a move over the bare
        // picture reaches Leave_Markers, and a move over a marker reaches Hover.
        connect(picture, &TImage::Mouse_Moved, this, [this] { zp::Guarded(this, [&] { Kr_4_2iMouseMove(); }); });
        for (int k = 1; k <= Marker_Count(d); ++k) {
            auto *m = new TImage(panel, Marker_Name(d, k), QRect(Marker_Pos(d, k), QSize(6, 6)));
            // The loop variables are narrowed once so that the lambdas capture the byte-sized
            // numbers the run takes.
            const auto dd = static_cast<uint8_t>(d);
            const auto kk = static_cast<uint8_t>(k);
            connect(m, &TImage::Mouse_Moved, this,
                    [this, dd, kk] { zp::Guarded(this, [&] { i4_2_1MouseMove(dd, kk); }); });
            connect(m, &TImage::Clicked, this, [this, dd, kk] { zp::Guarded(this, [&] { i4_2_1Click(dd, kk); }); });
            Diag_Markers[d][k] = m;
        }
    }
}

void TVt_Ring_f::Build_Schemes()
{
    const QImage spin = Load_Resource("SPIN");
    // The step-back icon is the rotate icon mirrored left to right and shrunk to fit 24 by 18 with
    // its proportions kept; for the 31 by 23 size Resource_Size gives, the result is exactly 24 by
    // 18.
    const QImage spin_back = spin.mirrored(true, false).scaled(24, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (uint8_t s = 1; s <= 4; ++s) {
        const Scheme_Layout &l = Scheme_Layouts[s - 1];
        Scheme_Parts &parts = Schemes_[s];
        // The scheme panels likewise share one place, and Schemes_ keeps the parts that Show_Crank
        // and Show_Only_Scheme use.
        parts.Panel = this->*l.Panel.Member = Make_Panel(this, l.Panel.Name, {494, 150, 272, 363});
        this->*l.Picture.Member =
            Make_Picture(parts.Panel, l.Picture.Name, {2, 2, 268, 359}, Load_Resource(l.Picture_Resource));
        // No head is made for scheme 2, and Show_Crank tests parts.Head before using it.
        if (l.Head.Name)
            parts.Head = this->*l.Head.Member =
                Make_Picture(parts.Panel, l.Head.Name, l.Head_Place, Load_Resource(l.Head_Resource));
        auto add_fuel = [&] {
            parts.Fuel = this->*l.Fuel.Member =
                Make_Picture(parts.Panel, l.Fuel.Name, l.Fuel_Place, Load_Resource(l.Fuel_Resource));
            // The spray starts hidden; Show_Crank shows it at the positions whose view asks for
            // it.
            parts.Fuel->hide();
        };
        // Only scheme 1 creates the spray here, behind the piston; the other schemes create it
        // after the crank.
        if (l.Fuel_Behind_Piston)
            add_fuel();
        parts.Piston = this->*l.Piston.Member =
            Make_Picture(parts.Panel, l.Piston.Name, l.Piston_Place, Draw_Piston(s));
        // The crank lies in front of the piston, so that the rod shows inside its skirt; it
        // takes no clicks.
        parts.Crank = this->*l.Crank.Member =
            new TImage(parts.Panel, QString::fromLatin1(l.Crank.Name), QRect(QPoint(0, 0), Scheme_Panel_Size));
        // Mouse events pass through the crank to the controls behind it.
        parts.Crank->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!l.Fuel_Behind_Piston)
            add_fuel();

        QPushButton *forward = this->*l.Spin.Member = Make_Button(parts.Panel, l.Spin.Name, l.Spin_Place, QString());
        forward->setIcon(QIcon(QPixmap::fromImage(spin)));
        forward->setIconSize(QSize(31, 23));
        forward->setToolTip(QStringLiteral("Повернуть коленчатый вал на шаг вперёд"));
        // s is captured by value, so each panel's buttons turn only their own scheme.
        connect(forward, &QPushButton::clicked, this, [this, s] { zp::Guarded(this, [&] { Run_.Spin(s); }); });

        // Above the rotate button: the step back, and above it the crank angle.
        QPushButton *back = this->*l.Back.Member =
            Make_Button(parts.Panel, l.Back.Name, {forward->x(), forward->y() - 21, 33, 20}, QString());
        back->setIcon(QIcon(QPixmap::fromImage(spin_back)));
        back->setIconSize(spin_back.size());
        back->setToolTip(QStringLiteral("Повернуть коленчатый вал на шаг назад"));
        connect(back, &QPushButton::clicked, this, [this, s] { zp::Guarded(this, [&] { Run_.Spin_Back(s); }); });

        parts.Angle = this->*l.Angle.Member =
            Make_Label(parts.Panel, l.Angle.Name, {forward->x() - 20, forward->y() - 37, 53, 15}, QString(), Blue, 12);
        parts.Angle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        parts.Angle->setToolTip(QStringLiteral("Угол поворота коленчатого вала от ВМТ"));
    }
}

// The run draws the diagram and scheme shown first; the other panels are hidden.
void TVt_Ring_f::FormCreate()
{
    // Attach must come first so that everything Create draws reaches this window.
    Run_.Attach(*this);
    Run_.Create();
}

void TVt_Ring_f::Put_Bitmap(TImage *image, const char *name)
{
    // The window is closed and Work_Bmp released: nothing is drawn any more.
    if (!Work_Bmp_)
        return;
    *Work_Bmp_ = Load_Resource(name);
    // The control keeps its own QImage, so reloading the shared bitmap for the next picture leaves
    // this one as it is shown.
    image->Set_Picture(*Work_Bmp_);
}

// ---- Handlers ---------------------------------------------------------------------------

void TVt_Ring_f::Timer1Timer() { Run_.Tick(); }
void TVt_Ring_f::But_ExitClick() { Run_.Exit(); }
// A move over marker k of diagram d goes to Hover with both numbers, while Leave_Markers gets the
// moves over the diagram picture around the markers.
void TVt_Ring_f::i4_2_1MouseMove(uint8_t d, uint8_t k) { Run_.Hover(d, k); }
void TVt_Ring_f::Kr_4_2iMouseMove() { Run_.Leave_Markers(); }
void TVt_Ring_f::i4_2_1Click(uint8_t d, uint8_t k) { Run_.Mark(d, k); }
void TVt_Ring_f::But_Back_StepClick() { Run_.Back_Step(); }
void TVt_Ring_f::But_Diag_SelClick() { Run_.Select_Diagram(); }
void TVt_Ring_f::But_Scheme_SelClick() { Run_.Select_Scheme(); }
void TVt_Ring_f::But_AnswerClick() { Run_.Answer(); }
void TVt_Ring_f::But_Next_QueClick() { Run_.Skip(); }
void TVt_Ring_f::But_Que_RewClick() { Run_.Review(); }

// ---- What the run shows -----------------------------------------------------------------

void TVt_Ring_f::Set_Caption(Caption which, const QString &text)
{
    // The two run buttons are set directly; every other Caption must be one of the labels
    // run_label filed, such as L_Time or Mark_Num.
    switch (which) {
    case Caption::But_Que_Rew: But_Que_Rew->setText(text); break;
    case Caption::But_Next_Que: But_Next_Que->setText(text); break;
    default: Caption_Labels_[static_cast<size_t>(which)]->setText(text); break;
    }
}

// Run_Buttons follows the order of vt::Button, so the enum value indexes it directly.
void TVt_Ring_f::Set_Enabled(Button which, bool enabled)
{
    (this->*Run_Buttons[static_cast<size_t>(which)])->setEnabled(enabled);
}

void TVt_Ring_f::Show_Protocol_Count(bool shown)
{
    L_Answ_All->setVisible(shown);
    L_All_Ans_Num->setVisible(shown);
}

void TVt_Ring_f::Clear_Question() { Vopros->clear(); }

void TVt_Ring_f::Add_Line(const QString &line) { Vopros->appendPlainText(line); }

void TVt_Ring_f::Show_Only_Diagram(uint8_t d)
{
    // A d outside 1..4 hides all four panels.
    for (int i = 1; i <= 4; ++i)
        Diagrams_[i]->setVisible(i == d);
}

void TVt_Ring_f::Show_Only_Scheme(uint8_t s)
{
    for (int i = 1; i <= 4; ++i)
        Schemes_[i].Panel->setVisible(i == s);
}

void TVt_Ring_f::Show_Crank(uint8_t s, uint8_t p)
{
    // Scheme numbers that Is_Panel_Number rejects are ignored.
    if (!Is_Panel_Number(s))
        return;
    const Scheme_Parts &parts = Schemes_[s];
    // Showing this panel does not hide the others; Show_Only_Scheme does that.
    if (parts.Panel->isHidden())
        parts.Panel->show();
    const std::optional<Crank_View> view = Crank_Model(s, p);
    // A position beyond the scheme's last one has no angle to show.
    parts.Angle->setText(view ? QStringLiteral("φ = %1°").arg(std::lround(Crank_Angle(s, p))) : QString());
    if (!view)
        return;
    // The head's tag is the number of the picture it holds: a picture is loaded only
    // when it changes.
    if (parts.Head && parts.Head->Tag != view->Head) {
        Put_Bitmap(parts.Head, view->Head_Bitmap);
        parts.Head->Tag = view->Head;
    }
    // When isHidden() equals Spray, the spray is in the wrong state, so it is changed only then.
    if (parts.Fuel->isHidden() == view->Spray)
        parts.Fuel->setVisible(view->Spray);
    // The piston moves only vertically, keeping the x the layout gave it, and the crank picture is
    // redrawn for every position.
    parts.Piston->move(parts.Piston->x(), Piston_Top(s, p));
    parts.Crank->Set_Picture(Draw_Crank(s, p));
}

void TVt_Ring_f::Show_Marker(uint8_t d, uint8_t k, const Marker_State &marker)
{
    TImage *m = Diag_Markers[d][k];
    // Tag carries the marker's flag for whoever reads the control later; the look picks a picture,
    // and None clears it so the diagram shows through.
    m->Tag = marker.Flag;
    switch (marker.Look) {
    case Marker_Look::None: m->Clear_Picture(); break;
    case Marker_Look::Hover: Put_Bitmap(m, "Point_1"); break;
    case Marker_Look::Red: Put_Bitmap(m, "Point_2"); break;
    }
}

void TVt_Ring_f::Set_Clock(bool running)
{
    if (running)
        Timer1->start();
    else
        Timer1->stop();
}

void TVt_Ring_f::Show_Window() { show(); }

void TVt_Ring_f::Close_Window()
{
    // The window is hidden first, so it is gone before the launcher is told.
    hide();
    FormClose();
}

void TVt_Ring_f::Tell(const QString &text) { zp::Message_Box(this, text, Caption_Text); }

bool TVt_Ring_f::Ask(const QString &text) { return zp::Confirm_Warning(this, text); }

void TVt_Ring_f::FormClose()
{
    // The launcher's window is found by its class and title and sent ZARENT_WM_USER; the work
    // bitmap is released afterwards, and from then on Put_Bitmap draws nothing.
    zp_post_message(zp_find_window(ZARENT_LAUNCHER_CLASS, ZARENT_LAUNCHER_TITLE_CP1251), ZARENT_WM_USER);
    Work_Bmp_.reset();
}

void TVt_Ring_f::closeEvent(QCloseEvent *event)
{
    // The frame offers no way out; a close the window manager sends anyway is refused,
    // so that the run is left only through "Выход" or the time limit.
    event->ignore();
}
