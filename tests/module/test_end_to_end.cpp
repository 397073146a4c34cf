// From the launcher's start button to the module window and back, several runs in one
// launcher process, with the real module library loaded from this program's folder.
#include "protocol.h"
#include "sel_var_u.h"
#include "section_label.h"
#include "vars.h"
#include "writer_config.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds the module window among top-level widgets by its class name. Returns null once the window
// is gone.
QWidget *Module_Window()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), "TVt_Ring_f") == 0)
            return w;
    return nullptr;
}

// Clicks the centre of the single exact match. The item is scrolled into view first so its
// rectangle lies inside the viewport.
void Pick(QListWidget *list, const QString &text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->scrollToItem(items[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
}

class End_To_End : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Works inside a fresh temporary folder that holds a group list: two names,
        // CP1251-encoded, CRLF line ends. Message boxes are diverted to the seam and any earlier
        // ones drained.
        ASSERT_TRUE(Work.isValid());
        Old_Dir = QDir::currentPath();
        QDir::setCurrent(Work.path());
        QDir().mkdir("Списки");
        QFile list("Списки/Группа 1.doc");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(zp::To_Cp1251(u"Абрамов Антон Андреевич\r\nБелова Вера Викторовна\r\n"));
        list.close();
        zp::seam::Enable();
        zp::seam::Take_Recorded();
        Use_Data_Folder(Work.path());
    }
    // Drains boxes left unread, restores the real boxes, clears ZARENT_CONFIG and returns to the
    // old folder.
    void TearDown() override
    {
        zp::seam::Take_Recorded();
        zp::seam::Disable();
        qunsetenv("ZARENT_CONFIG");
        QDir::setCurrent(Old_Dir);
    }

    // Registers the student as he would and presses the start button.
    void Start(TSel_Var &w, const QString &mode)
    {
        // Each list must be visible before it is picked. The launcher reveals group, name, mode
        // and the OK button one after another.
        QTest::mouseClick(w.L_Vt_Ring, Qt::LeftButton);
        ASSERT_TRUE(w.GroupList->isVisible());
        Pick(w.GroupList, "Группа 1");
        ASSERT_TRUE(w.NameList->isVisible());
        Pick(w.NameList, "Белова Вера Викторовна");
        ASSERT_TRUE(w.ModeList->isVisible());
        Pick(w.ModeList, mode);
        ASSERT_TRUE(w.But_FIO_Ok->isVisible());
        QTest::mouseClick(w.But_FIO_Ok, Qt::LeftButton);
    }

    static void Press(QWidget *module, const char *button)
    {
        QTest::mouseClick(module->findChild<QPushButton *>(button), Qt::LeftButton);
    }

    QTemporaryDir Work;
    QString Old_Dir;
};

TEST_F(End_To_End, SeveralRunsFromTheLauncherAndASecondTestTheSameDayIsTraining)
{
    // The same launcher object serves all three runs.
    TSel_Var w;
    w.show();
    const QString protocol = QStringLiteral("Report/Белова Вера Викторовна.pkd");

    // Training: two answers, then "Выход".
    Start(w, "Тренировка");
    QWidget *module = Module_Window();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->isVisible());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(module->findChild<QLabel *>("L_Name")->text(), "Белова Вера Викторовна");
    EXPECT_EQ(module->findChild<QLabel *>("L_Group")->text(), "Группа 1");
    EXPECT_EQ(module->findChild<QLabel *>("L_Regim")->text(), "Тренировка");
    Press(module, "But_Answer");
    Press(module, "But_Answer");
    EXPECT_EQ(module->findChild<QLabel *>("Ques_Num")->text(), "3");
    // After Exit and the posted events, the module window is gone, the library handle is cleared
    // and the launcher shows again. The file holds the first record plus two answers.
    Press(module, "But_Exit");
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Module_Window(), nullptr);
    EXPECT_EQ(Vars::Lib_Handle, nullptr);
    EXPECT_FALSE(w.GroupList->isVisible());
    EXPECT_EQ(QFileInfo(protocol).size(), 3 * 256);

    // Testing: one answer, then "Выход" confirmed.
    Start(w, "Тестирование");
    module = Module_Window();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->findChild<QLabel *>("L_Regim")->text(), "Тестирование");
    EXPECT_EQ(module->findChild<QLabel *>("Ques_Num")->text(), "1") << "a new run starts from zero";
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    Press(module, "But_Answer");
    // A yes is queued for the exit question of the test. That question is the one box recorded.
    zp::seam::Queue_Confirm_Answer(true);
    Press(module, "But_Exit");
    EXPECT_EQ(zp::seam::Take_Recorded().size(), 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Module_Window(), nullptr);

    // A second test the same day runs as training.
    Start(w, "Тестирование");
    module = Module_Window();
    ASSERT_NE(module, nullptr);
    const auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].Text.startsWith("Повторное выполнение теста"));
    EXPECT_EQ(module->findChild<QLabel *>("L_Regim")->text(), "Тренировка");
    EXPECT_EQ(Vars::Pup_Data.Regim, 1);
    Press(module, "But_Exit");
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty()) << "training leaves without asking";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.isVisible());

    std::vector<vt::Prot_Rec> records;
    vt::Read_Protocol(protocol, [&](const vt::Prot_Rec &r) {
        records.push_back(r);
        return true;
    });
    // First record, two training answers and one test answer. The third run wrote nothing.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(vt::Get_Short(records[3].Regim, 12), "Тестирование");
    EXPECT_EQ(vt::Get_Short(records[3].Date, 8), zp::Today_Short_Date());
}

TEST_F(End_To_End, AWholeTestFromTheLauncherReviewedAndClosed)
{
    TSel_Var w;
    w.show();
    Start(w, "Тестирование");
    QWidget *module = Module_Window();
    ASSERT_NE(module, nullptr);
    // Fifteen answers end the test and disable Answer.
    for (int n = 1; n <= 15; ++n)
        Press(module, "But_Answer");
    EXPECT_EQ(module->findChild<QLabel *>("Ques_Num")->text(), "15");
    EXPECT_FALSE(module->findChild<QPushButton *>("But_Answer")->isEnabled());
    ASSERT_TRUE(module->findChild<QPushButton *>("But_Que_Rew")->isEnabled());
    Press(module, "But_Que_Rew");
    EXPECT_EQ(module->findChild<QLabel *>("L_All_Ans_Num")->text(), "15");
    for (int n = 2; n <= 15; ++n) {
        Press(module, "But_Next_Que");
        EXPECT_EQ(module->findChild<QLabel *>("Ques_Num")->text(), QString::number(n));
    }
    Press(module, "But_Que_Rew"); // stopping the review of a test ends the run
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Module_Window(), nullptr);
    EXPECT_TRUE(w.isVisible());
    // First record plus 15 answers, 256 bytes each.
    EXPECT_EQ(QFileInfo(QStringLiteral("Report/Белова Вера Викторовна.pkd")).size(), 16 * 256);
}

} // namespace
