#include "module_fixture.h"

#include "crank_model.h"
#include "question_bank.h"
#include "writer_config.h"

// The launcher is found by this title, so it must match the contract bytes.
TSel_Var::TSel_Var() { setWindowTitle(zp::From_Cp1251(ZARENT_LAUNCHER_TITLE_CP1251)); }

bool TSel_Var::event(QEvent *e)
{
    if (e->type() == ZARENT_COMPLETION_EVENT) {
        ++Completions;
        return true;
    }
    return QWidget::event(e);
}

// Leftover records from earlier tests are discarded, and the launcher is created only after the
// working folder and data folder are set.
void Module_Test::SetUp()
{
    ASSERT_TRUE(Work.isValid());
    Old_Dir = QDir::currentPath();
    QDir::setCurrent(Work.path());
    zp::seam::Enable();
    zp::seam::Take_Recorded();
    Use_Data_Folder(Work.path());
    Launcher = new TSel_Var;
}

void Module_Test::TearDown()
{
    // The module's window is deleted before the launcher that it was created for.
    if (vt::Module_Instance *module = vt::Loaded_Module())
        delete module->Vt_Ring_f.data();
    delete Launcher;
    zp::seam::Set_While_Open({});
    zp::seam::Take_Recorded();
    zp::seam::Disable();
    qunsetenv("ZARENT_CONFIG");
    QDir::setCurrent(Old_Dir);
}

void Module_Test::Start(unsigned char regim, const QString &name)
{
    // The bytes are kept as fields because the record holds raw pointers into them, which must
    // stay valid for as long as the module reads the record.
    Name_Bytes = zp::To_Cp1251(name);
    Group_Bytes = zp::To_Cp1251(u"Группа 7 ");
    Date_Bytes = zp::To_Cp1251(zp::Today_Short_Date());
    Record = TPup_Data{Name_Bytes.constData(), Group_Bytes.constData(), Date_Bytes.constData(), regim};
    ASSERT_EQ(vt::Create_Module(Launcher), 1);
    ASSERT_EQ(vt::Show_Module(&Record), 1);
}

QFrame *Module_Test::Diag_Panel(int d) const
{
    // Numbers 1 to 4 pick a panel; at() throws for any other number.
    static const std::array<const char *, 4> names{"Kr_2_1", "Kr_2_2", "Kr_4_1", "Kr_4_2"};
    return Pnl(names.at(d - 1));
}

QFrame *Module_Test::Sch_Panel(int s) const
{
    static const std::array<const char *, 4> names{"Sch_2_1", "Sch_2_2", "Sch_4_1", "Sch_4_2"};
    return Pnl(names.at(s - 1));
}

vt::TImage *Module_Test::Marker(int d, int k) const
{
    // An empty name would match any image.
    const QString name = vt::Marker_Name(d, k);
    // A name that is empty gives null instead of the first image found.
    return name.isEmpty() ? nullptr : F()->findChild<vt::TImage *>(name);
}

void Module_Test::Click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    // The click lands at the widget's centre; a null widget fails the test first.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

void Module_Test::Put(unsigned id)
{
    // Questions are put the way the run puts them: the training order reaches id next, in
    // place of the question on the screen, as a skip does, so that the answers' numbers go
    // on without a gap.
    S().Que_Id = static_cast<uint8_t>(id == 1 ? 100 : id - 1);
    --S().Que_Count;
    Run().Clear_Markers();
    Run().Next_Question();
    ASSERT_EQ(S().Que_Id, id);
}

void Module_Test::Show(uint8_t d, uint8_t s)
{
    // At most four clicks cycle through every diagram, then every scheme; the assertions fail if
    // the wanted one is never reached.
    for (int i = 0; i < 4 && S().Diag_Num != d; ++i)
        Click(Btn("But_Diag_Sel"));
    for (int i = 0; i < 4 && S().Sch_Num != s; ++i)
        Click(Btn("But_Scheme_Sel"));
    ASSERT_EQ(S().Diag_Num, d);
    ASSERT_EQ(S().Sch_Num, s);
}

// For a choice question, it uses the first scheme the key accepts and turns that scheme's crank up
// to Last_Position + 2 times, until the mark at the crank's position matches "right". For other
// questions, it uses the first diagram the key accepts: for an arc it clicks every expected
// marker, leaving out the first when the answer should be wrong. For a point it clicks the first
// expected marker, or else the first marker not expected. It then presses the answer button.
void Module_Test::Answer(bool right)
{
    const unsigned id = S().Que_Id;
    const vt::Que_Kind kind = vt::Kind_Of(id);
    if (kind == vt::Que_Kind::Choice) {
        // Find a scheme and crank position the key accepts, turning the crank as a student.
        for (uint8_t s = 1; s <= 4; ++s) {
            vt::Expected exp;
            vt::Apply_Answer_Key(id, S().Diag_Num, s, exp);
            if (exp.Exp_Sch != s)
                continue;
            Show(S().Diag_Num, s);
            QPushButton *spin = s == 1 ? Btn("SpinBtn3")
                : s == 2               ? Btn("SpinBtn4")
                : s == 3               ? Btn("SpinBtn1")
                                       : Btn("SpinBtn2");
            for (int turns = 0; turns <= vt::Last_Position(s) + 1; ++turns) {
                if ((exp.Exp_Cranks[S().Crank_Pos] == 1) == right)
                    break;
                Click(spin);
            }
            ASSERT_EQ(exp.Exp_Cranks[S().Crank_Pos] == 1, right);
            break;
        }
    } else {
        // A diagram the key accepts for the question, and its marker set.
        for (uint8_t d = 1; d <= 4; ++d) {
            vt::Expected exp;
            if (kind == vt::Que_Kind::Point)
                exp.Exp_Sch = S().Exp.Exp_Sch;
            vt::Apply_Answer_Key(id, d, S().Sch_Num, exp);
            if (exp.Exp_Diag != d)
                continue;
            Show(d, exp.Exp_Sch);
            int first = 0;
            for (int k = 1; k <= vt::Marker_Count(d); ++k) {
                if (exp.Exp_Marks[k] == 1 && first == 0)
                    first = k;
                if (kind == vt::Que_Kind::Arc && exp.Exp_Marks[k] == 1 && (right || k != first))
                    Click(Marker(d, k));
            }
            if (kind == vt::Que_Kind::Point) {
                int wrong_k = 1;
                while (exp.Exp_Marks[wrong_k] == 1)
                    ++wrong_k;
                Click(Marker(d, right ? first : wrong_k));
            }
            break;
        }
    }
    Click(Btn("But_Answer"));
}
