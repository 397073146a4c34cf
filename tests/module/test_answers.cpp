// Answers judged, counted, marked and recorded; the review of recorded answers.
#include "module_fixture.h"

#include "protocol.h"
#include "question_bank.h"

#include <QFile>
#include <QFrame>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gathers every record of a protocol file in file order. The callback copies each record into the
// vector and returns true for every one.
std::vector<vt::Prot_Rec> Read_All(const QString &path)
{
    std::vector<vt::Prot_Rec> records;
    vt::Read_Protocol(path, [&](const vt::Prot_Rec &r) {
        records.push_back(r);
        return true;
    });
    return records;
}

// Builds an answer record with diagram 3, scheme 3 and mark 4 fixed. Good is set equal to No, so
// records stay distinguishable by both fields. The second argument of Set_Short is the field
// width; byte 0 of a field holds the text length, as the first-record test checks (Name[0] is 17,
// Regim[0] is 10).
vt::Prot_Rec Answer_Record(uint8_t no, uint8_t que, const QString &date, const QString &regim,
                           const QString &time = "01:02")
{
    vt::Prot_Rec r{};
    r.No = no;
    r.Que = que;
    r.Diag = 3;
    r.Sch = 3;
    r.Mark = 4;
    r.Good = no;
    vt::Set_Short(r.Time, 8, time);
    vt::Set_Short(r.Name, 17, "Ответ");
    vt::Set_Short(r.Date, 8, date);
    vt::Set_Short(r.Group, 9, "Группа 2");
    vt::Set_Short(r.Regim, 12, regim);
    return r;
}

// Overwrites the file with the records laid back to back as raw sizeof(Prot_Rec) blocks. The
// folder is made first because the protocol folder does not exist before a first answer. An ASSERT
// failure inside this void helper returns only from the helper, so the calling test goes on.
void Write_File(const QString &path, const std::vector<vt::Prot_Rec> &records)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const auto &r : records)
        f.write(reinterpret_cast<const char *>(&r), sizeof r);
}

// A student's first record: every number is zero and only name, date, group and regime are set.
// This is the shape the writer itself puts first in a new file.
vt::Prot_Rec First_Record(const QString &name)
{
    vt::Prot_Rec r{};
    vt::Set_Short(r.Name, 17, name);
    vt::Set_Short(r.Date, 8, "01.09.26");
    vt::Set_Short(r.Group, 9, "Группа 3");
    vt::Set_Short(r.Regim, 12, "Тренировка");
    return r;
}

} // namespace

// Each of the ids 1..100 is answered right and then wrong, so Good_Count rises by exactly one per
// id. ASSERT_EQ stops at the first mismatch, and the trace names the id and the case.
TEST_F(Module_Test, EveryQuestionOfTheBankIsJudgedRightAndWrongThroughTheWindow)
{
    Start(1);
    uint32_t good = 0;
    for (unsigned id = 1; id <= 100; ++id) {
        for (bool right : {true, false}) {
            SCOPED_TRACE(testing::Message() << "id " << id << (right ? " right" : " wrong"));
            Put(id);
            Answer(right);
            good += right ? 1 : 0;
            ASSERT_EQ(S().Good_Count, good);
        }
    }
    EXPECT_EQ(Lbl("Good_Que_Num")->text(), "100");
    // 200 answers with 100 right end on mark "2".
    EXPECT_EQ(Lbl("Mark_Num")->text(), "2"); // 100 of 200
}

TEST_F(Module_Test, FirstAnswerCreatesFolderAndFileWithTheStudentsFirstRecord)
{
    // Starts a training run for this student and checks that the protocol folder does not exist
    // yet.
    Start(1, QStringLiteral("Александров Александр Алексеевич"));
    ASSERT_FALSE(QDir("Report").exists());
    // One tick before the answer makes the first record's time "00:01".
    Run().Tick();
    Show(3, 3);
    // Exactly one marker is clicked, so only Marks entry 2 may be set in the answer record.
    Click(Marker(3, 2));
    Click(Btn("But_Answer"));
    // 512 bytes is the first record plus one answer record, 256 bytes each.
    ASSERT_EQ(QFileInfo(Prot_Path()).size(), 512);
    EXPECT_EQ(QFileInfo(Prot_Path()).fileName(), "Александров Александр Алексеевич.pkd");
    const auto records = Read_All(Prot_Path());
    const vt::Prot_Rec &first = records[0];
    // Every numeric field of the first record is zero, so their sum must be 0.
    EXPECT_EQ(first.No + first.Diag + first.Sch + first.Que + first.Mark + first.Good + first.Crank, 0);
    EXPECT_EQ(vt::Get_Short(first.Time, 8), "00:01");
    EXPECT_EQ(first.Name[0], 17);
    // The name is cut to the 17-character width of the field.
    EXPECT_EQ(vt::Get_Short(first.Name, 17), "Александров Алекс");
    EXPECT_EQ(vt::Get_Short(first.Date, 8), zp::Today_Short_Date());
    EXPECT_EQ(vt::Get_Short(first.Group, 9), "Группа 7 ");
    EXPECT_EQ(first.Regim[0], 10);
    EXPECT_EQ(vt::Get_Short(first.Regim, 12), "Тренировка");
    EXPECT_TRUE(std::all_of(std::begin(first.Marks), std::end(first.Marks), [](uint8_t b) { return b == 0; }));

    const vt::Prot_Rec &answer = records[1];
    EXPECT_EQ(answer.No, 1);
    EXPECT_EQ(answer.Que, 1);
    EXPECT_EQ(answer.Diag, 3);
    EXPECT_EQ(answer.Sch, 3);
    EXPECT_EQ(answer.Crank, 5);
    EXPECT_EQ(answer.Good, 0);
    EXPECT_EQ(answer.Mark, 2);
    // Marks entry k-1 belongs to marker k. A wrong answer here gives Good 0 and mark 2.
    for (int k = 1; k <= 65; ++k)
        EXPECT_EQ(answer.Marks[k - 1], k == 2 ? 1 : 0) << k;

    // A later run of the same student appends to the same file without a new first record.
    delete F();
    Start(0, QStringLiteral("Александров Александр Алексеевич"));
    Answer(true);
    const auto after = Read_All(Prot_Path());
    // Three records: the original first record, the training answer, and the new testing answer.
    // No numbering restarts at 1 for the new run, and "Тестирование" fills all 12 characters of
    // the regime field.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].No, 1);
    EXPECT_EQ(vt::Get_Short(after[2].Regim, 12), "Тестирование");
    EXPECT_EQ(after[2].Regim[0], 12);
}

TEST_F(Module_Test, ChoiceAnswerRecordsOnlyItsRedPoint)
{
    Start(1);
    Put(90);
    // Per its comment, the back step lifts the lock, so the marker click below is one the student
    // could make.
    Click(Btn("But_Back_Step")); // lifts the lock: the student's own marks do not count here
    Click(Marker(2, 4));
    Answer(true);
    const auto records = Read_All(Prot_Path());
    const vt::Prot_Rec &r = records.back();
    EXPECT_EQ(r.Que, 90);
    for (int k = 1; k <= 65; ++k)
        EXPECT_EQ(r.Marks[k - 1], k == 32 ? 1 : 0) << k;
}

// Answer 1 is recorded first. Its two records are then saved in `kept`, and the protocol is
// replaced by a folder of the same name.
TEST_F(Module_Test, AnAnswerThatCannotBeRecordedIsNotCounted)
{
    Start(1);
    Answer(true);
    ASSERT_EQ(S().Good_Count, 1u);
    // A folder in place of the protocol: the writer cannot write there.
    QFile protocol(Prot_Path());
    ASSERT_TRUE(protocol.open(QIODevice::ReadOnly));
    const QByteArray kept = protocol.readAll();
    protocol.close();
    ASSERT_TRUE(QFile::remove(Prot_Path()));
    ASSERT_TRUE(QDir().mkdir(Prot_Path()));
    const uint8_t que = S().Que_Id;
    Show(3, 3);
    // The failed write must leave the count, the mark label, the question and its number exactly
    // as they were before the answer.
    Answer(true); // question 2 answered right, but its record cannot be written
    const auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, "Круговые диаграммы фаз газораспределения дизелей");
    EXPECT_TRUE(boxes[0].Text.contains(QFileInfo(Prot_Path()).fileName())) << boxes[0].Text.toStdString();
    EXPECT_EQ(S().Good_Count, 1u);
    EXPECT_EQ(Lbl("Good_Que_Num")->text(), "1");
    EXPECT_EQ(Lbl("Mark_Num")->text(), "5");
    EXPECT_EQ(S().Que_Id, que) << "the question stays for another try";
    EXPECT_EQ(Lbl("Ques_Num")->text(), "2");

    // Restoring the saved bytes puts the file back to first record plus answer 1. Pressing Answer
    // again then records the same question as answer 2, giving 3 records, and only then moves on
    // to the next question id.
    ASSERT_TRUE(QDir().rmdir(Prot_Path()));
    ASSERT_TRUE(protocol.open(QIODevice::WriteOnly));
    protocol.write(kept);
    protocol.close();
    Click(Btn("But_Answer"));
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    EXPECT_EQ(S().Good_Count, 2u);
    EXPECT_EQ(Lbl("Good_Que_Num")->text(), "2");
    EXPECT_EQ(Read_All(Prot_Path()).size(), 3u);
    EXPECT_EQ(S().Que_Id, que + 1);
}

// A plain file named Report stops the folder from being made. The first answer shows one box and
// counts nothing.
TEST_F(Module_Test, AFirstAnswerThatCannotCreateTheFileIsRetried)
{
    Start(1);
    QFile blocker("Report");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    Answer(true);
    EXPECT_EQ(zp::seam::Take_Recorded().size(), 1);
    EXPECT_EQ(S().Good_Count, 0u);
    // Once the blocker is gone, the same answer is retried and writes both first record and answer
    // (512 bytes).
    ASSERT_TRUE(QFile::remove("Report"));
    Click(Btn("But_Answer"));
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    EXPECT_EQ(S().Good_Count, 1u);
    EXPECT_EQ(QFileInfo(Prot_Path()).size(), 512);
}

TEST_F(Module_Test, ReviewCyclesThroughThreeTrainingAnswers)
{
    Start(1);
    // The three answers are right, wrong, right, so the recorded Good values run 1, 1, 2.
    for (int i = 0; i < 3; ++i)
        Answer(i != 1);
    // Put is called before the review so the test can see where the run stands once review ends.
    Put(17);
    const uint32_t count = S().Que_Count;
    // Entering review relabels the buttons, disables Answer, stops Timer1, shows the answer total
    // and opens on answer 1.
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(S().Review_Mode, 1);
    EXPECT_EQ(Btn("But_Que_Rew")->text(), "Прекратить просмотр");
    EXPECT_EQ(Btn("But_Next_Que")->text(), "Следующий ответ");
    EXPECT_EQ(Lbl("Ques_Count")->text(), "Просмотрено ответов");
    EXPECT_FALSE(Btn("But_Answer")->isEnabled());
    EXPECT_FALSE(Child<QTimer>("Timer1")->isActive());
    EXPECT_TRUE(Lbl("L_All_Ans_Num")->isVisibleTo(F()));
    EXPECT_EQ(Lbl("L_All_Ans_Num")->text(), "3");
    EXPECT_EQ(Lbl("Ques_Num")->text(), "1");
    EXPECT_EQ(S().Que_Id, 1);
    EXPECT_EQ(Lbl("Good_Que_Num")->text(), "1");
    const QStringList shown{"2", "3", "1"};
    const QStringList goods{"1", "2", "1"};
    // Next moves through answers 2 and 3 and wraps back to 1. The shown good count follows each
    // record: 1, 2, 1.
    for (int i = 0; i < 3; ++i) {
        Click(Btn("But_Next_Que"));
        EXPECT_EQ(Lbl("Ques_Num")->text(), shown[i]);
        EXPECT_EQ(Lbl("Good_Que_Num")->text(), goods[i]);
    }
    // Leaving review restores the question count and the labels, and restarts the timer. The
    // expected Que_Id is 18, one past the id given to Put.
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(S().Review_Mode, 0);
    EXPECT_EQ(S().Que_Count, count);
    EXPECT_EQ(Lbl("Ques_Num")->text(), QString::number(count));
    EXPECT_EQ(S().Que_Id, 18);
    EXPECT_EQ(Lbl("Ques_Count")->text(), "Задано вопросов");
    EXPECT_EQ(Btn("But_Que_Rew")->text(), "Просмотр ответов");
    EXPECT_TRUE(Btn("But_Answer")->isEnabled());
    EXPECT_TRUE(Child<QTimer>("Timer1")->isActive());
    EXPECT_FALSE(Lbl("L_All_Ans_Num")->isVisibleTo(F()));
}

TEST_F(Module_Test, ReviewShowsTheFirstRecordsDataThenEachAnswersOwn)
{
    // A file written by hand replaces whatever the run holds: one first record and two answers
    // with their own dates, regimes and times.
    Start(1, "Смирнов");
    Write_File(Prot_Path(),
               {First_Record("Смирнов"), Answer_Record(1, 5, "02.09.26", "Тестирование", "03:04"),
                Answer_Record(2, 6, "03.09.26", "Тренировка", "05:06")});
    const QString regim_before = Lbl("L_Regim")->text();
    // Opening review shows date, group and name from the first record but keeps the run's regime
    // label. The time shown is answer 1's, "03:04".
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(Lbl("L_Date")->text(), "01.09.26");
    EXPECT_EQ(Lbl("L_Group")->text(), "Группа 3");
    EXPECT_EQ(Lbl("L_Name")->text(), "Смирнов");
    EXPECT_EQ(Lbl("L_Regim")->text(), regim_before);
    EXPECT_EQ(Lbl("L_Time")->text(), "03:04");
    // With two answers, two Next clicks wrap back to answer 1. From then on its own date, regime,
    // name and group are shown.
    Click(Btn("But_Next_Que"));
    Click(Btn("But_Next_Que"));
    EXPECT_EQ(Lbl("Ques_Num")->text(), "1");
    EXPECT_EQ(Lbl("L_Date")->text(), "02.09.26");
    EXPECT_EQ(Lbl("L_Regim")->text(), "Тестирование");
    EXPECT_EQ(Lbl("L_Name")->text(), "Ответ");
    EXPECT_EQ(Lbl("L_Group")->text(), "Группа 2");
}

TEST_F(Module_Test, ReviewOfALongFileHoldsTheLastTwoHundredAnswers)
{
    Start(1, "Долгий");
    // 250 answers, each with its number as its time text.
    std::vector<vt::Prot_Rec> records{First_Record("Долгий")};
    for (int n = 1; n <= 250; ++n)
        records.push_back(Answer_Record(static_cast<uint8_t>(n), 1, "01.10.26", "Тренировка", QString::number(n)));
    Write_File(Prot_Path(), records);
    Click(Btn("But_Que_Rew"));
    // Only the last 200 are held, so the first one shown is answer 250 - 200 + 1 = 51. Next moves
    // to 52 at position 2.
    EXPECT_EQ(Lbl("L_All_Ans_Num")->text(), "200");
    EXPECT_EQ(Lbl("L_Time")->text(), "51");
    Click(Btn("But_Next_Que"));
    EXPECT_EQ(Lbl("L_Time")->text(), "52");
    EXPECT_EQ(Lbl("Ques_Num")->text(), "2");
}

TEST_F(Module_Test, ReviewShowsAnswersAsTheyWereGiven)
{
    Start(1, "Показ");
    // Point record for question 56. Its stored Sch 1 and Crank 10 differ from what review shows:
    // the state is expected to hold scheme 3 and crank position 60.
    vt::Prot_Rec point = Answer_Record(1, 56, "01.10.26", "Тренировка");
    point.Sch = 1;
    point.Crank = 10;
    point.Diag = 4;
    // Arc record on diagram 3 with Marks entries 1, 2, 3, 30 and 40 set.
    vt::Prot_Rec arc = Answer_Record(2, 1, "01.10.26", "Тренировка");
    arc.Diag = 3;
    for (int k : {1, 2, 3, 30, 40})
        arc.Marks[k - 1] = 1;
    Write_File(Prot_Path(), {First_Record("Показ"), point, arc});
    Click(Btn("But_Que_Rew"));
    // A point question is shown with the scheme and crank position it sets.
    EXPECT_EQ(S().Sch_Num, 3);
    EXPECT_EQ(S().Crank_Pos, 60);
    EXPECT_FALSE(Pnl("Sch_4_1")->isHidden());
    EXPECT_TRUE(Pnl("Sch_2_1")->isHidden());
    EXPECT_FALSE(Pnl("Kr_4_2")->isHidden());
    Click(Btn("But_Next_Que"));
    EXPECT_FALSE(Pnl("Kr_4_1")->isHidden());
    // Only markers 1..34 are checked. Among them, exactly the set entries 1, 2, 3 and 30 show a
    // picture.
    for (int k = 1; k <= 34; ++k)
        EXPECT_EQ(Marker(3, k)->Has_Picture(), k == 1 || k == 2 || k == 3 || k == 30) << k;
    // Moving the mouse over a marker during review must not draw a dot on it.
    QTest::mouseMove(Marker(3, 10), {3, 3});
    EXPECT_FALSE(Marker(3, 10)->Has_Picture()) << "no hover dot during review";
}

TEST_F(Module_Test, ReviewAfterATestShowsOnlyTodaysTestAndItsStopClosesTheWindow)
{
    const QString today = zp::Today_Short_Date();
    Start(0, "Тестируемый");
    // The file already holds an older test and a training answer dated today. Neither may appear
    // in the review after today's test.
    Write_File(Prot_Path(),
               {First_Record("Тестируемый"), Answer_Record(1, 7, "10.12.26", "Тестирование"),
                Answer_Record(1, 8, today, "Тренировка")});
    // Fifteen answers, 13 right, finish the test.
    for (int n = 1; n <= 15; ++n)
        Answer(n < 14);
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(Lbl("L_All_Ans_Num")->text(), "15") << "an older test and today's training are left out";
    // Answer 1 is shown on entry, so the loop starts at 2. Every answer shown must belong to
    // today's test.
    for (int n = 2; n <= 15; ++n) {
        Click(Btn("But_Next_Que"));
        EXPECT_EQ(Lbl("L_Date")->text(), today);
        EXPECT_EQ(Lbl("L_Regim")->text(), "Тестирование");
        EXPECT_EQ(Lbl("L_Name")->text(), "Тестируемый");
    }
    Click(Btn("But_Que_Rew"));
    EXPECT_FALSE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, ReviewOfAMissingOrBrokenOrEmptyProtocol)
{
    Start(1, "Нет Файла");
    // With no protocol file, review shows one box and stays off, and the question does not change.
    Click(Btn("But_Que_Rew"));
    auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, "Не удалось открыть протокол. ");
    EXPECT_EQ(S().Review_Mode, 0);
    EXPECT_EQ(S().Que_Id, 1);

    // A file holding only the first record enters review with a zero total. The "no answers" text
    // stays in place after Next.
    Write_File(Prot_Path(), {First_Record("Нет Файла")});
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(S().Review_Mode, 1);
    EXPECT_EQ(Child<QPlainTextEdit>("Vopros")->toPlainText(), "В ФАЙЛЕ ПРОТОКОЛА НЕТ ОТВЕТОВ.");
    EXPECT_EQ(Lbl("L_All_Ans_Num")->text(), "0");
    Click(Btn("But_Next_Que"));
    EXPECT_EQ(Child<QPlainTextEdit>("Vopros")->toPlainText(), "В ФАЙЛЕ ПРОТОКОЛА НЕТ ОТВЕТОВ.");
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(S().Review_Mode, 0);

    // Three extra bytes make the file 256 + 3 = 259 bytes, not a multiple of 256. Review is
    // refused with a box naming the length, and answering stays possible.
    QFile f(Prot_Path());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("cut");
    f.close();
    Click(Btn("But_Que_Rew"));
    boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text,
              "Не удалось открыть протокол. \nОшибка чтения протокола " + Prot_Path()
                  + ": последняя запись неполная (длина файла 259 байт не кратна 256)");
    EXPECT_EQ(S().Review_Mode, 0);
    EXPECT_TRUE(Btn("But_Answer")->isEnabled());
    EXPECT_TRUE(F()->isVisible());
}

// Pipes and symbolic links are what a POSIX share can hold.
#ifndef _WIN32
// A watchdog: a file that never answers would hang the run; the test fails instead.
class Watchdog {
public:
    // alarm(60) delivers SIGALRM after 60 seconds. Its default action ends the process, so a read
    // or write stuck on the pipe fails the run instead of hanging it.
    Watchdog() { alarm(60); }
    // Cancels the pending alarm when the test finishes in time.
    ~Watchdog() { alarm(0); }
};

TEST_F(Module_Test, APipeOrLinkInPlaceOfTheProtocolIsNamedAndTheRunGoesOn)
{
    const Watchdog watchdog;
    const QString name = QStringLiteral("Хитрый");
    // The path the run will use for this name; a FIFO is made there before the run starts.
    const QString path = vt::Protocol_Path(name);
    QDir().mkdir("Report");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    // A testing run starts by reading the protocol to check for a test done today. The FIFO makes
    // that check report one box, and the run goes on in testing.
    Start(0, name);
    // The retest check says once that it could not look, and the test goes on.
    auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text,
              "Не удалось проверить, выполнялся ли тест сегодня.\nОшибка чтения протокола " + path
                  + ": Это канал (FIFO), а не обычный файл");
    EXPECT_EQ(Lbl("L_Regim")->text(), "Тестирование");
    EXPECT_TRUE(F()->isVisible());
    // An answer cannot be recorded there and is not counted.
    Answer(true);
    boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, "Ошибка записи протокола " + path + ": Это канал (FIFO), а не обычный файл");
    EXPECT_EQ(S().Good_Count, 0u);

    // In training the review names it too, and the run goes on.
    delete F();
    Start(1, name);
    Click(Btn("But_Que_Rew"));
    boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text,
              "Не удалось открыть протокол. \nОшибка чтения протокола " + path
                  + ": Это канал (FIFO), а не обычный файл");
    EXPECT_EQ(S().Review_Mode, 0);

    // A link to another student's protocol: nothing goes through it.
    const QString other = vt::Protocol_Path("Другой");
    Write_File(other, {First_Record("Другой")});
    ASSERT_TRUE(QFile::remove(path));
    // The link target is given as a bare file name, so it resolves inside the same Report folder.
    // The size check below shows nothing was appended through the link.
    ASSERT_TRUE(QFile::link(QFileInfo(other).fileName(), path));
    Answer(true);
    boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, "Ошибка записи протокола " + path + ": Это символическая ссылка, а не обычный файл");
    EXPECT_EQ(QFileInfo(other).size(), 256);
}
#endif

TEST_F(Module_Test, AnEmptyProtocolGetsItsFirstRecordBeforeTheAnswer)
{
    // What a first answer that met a full disk leaves behind.
    Start(1, "Пустой");
    QDir().mkdir("Report");
    Write_File(Prot_Path(), {});
    // The writer puts the first record before the answer, giving two records.
    Answer(true);
    const auto records = Read_All(Prot_Path());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Que, 0);
    EXPECT_EQ(vt::Get_Short(records[0].Name, 17), "Пустой");
    EXPECT_EQ(records[1].Que, 1);
    EXPECT_EQ(records[1].No, 1);

    // Later in the run the answers before are gone: the writer takes no answer 2 without
    // an answer 1, and nothing is counted.
    Write_File(Prot_Path(), {});
    Answer(true);
    const auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].Text.contains("ответ №2")) << boxes[0].Text.toStdString();
    EXPECT_EQ(S().Good_Count, 1u);
    EXPECT_TRUE(Read_All(Prot_Path()).empty());
}

TEST_F(Module_Test, AReviewedRecordWithNoSuchDiagramOrSchemeStepsBackToOne)
{
    Start(1, "Девятый");
    // A record with diagram 9 and scheme 9.
    vt::Prot_Rec odd = Answer_Record(1, 1, "01.10.26", "Тренировка");
    odd.Diag = 9;
    odd.Sch = 9;
    Write_File(Prot_Path(), {First_Record("Девятый"), odd});
    // Reviewing it sets Diag_Num 9 in the state, and stopping the review leaves 9 there.
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(S().Diag_Num, 9);
    Click(Btn("But_Que_Rew"));
    ASSERT_EQ(S().Review_Mode, 0);
    // No answer counts against a diagram and scheme that are not there.
    Click(Btn("But_Answer"));
    auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text,
              "Не выбраны диаграмма и схема. Выберите их кнопками \"Выбор диаграммы\" и \"Выбор схемы\".");
    EXPECT_EQ(Read_All(Prot_Path()).size(), 2u);
    EXPECT_EQ(Lbl("Ques_Num")->text(), "1") << "the question stays";

    // The diagram button steps from 9 back to 1 and then to 2. The scheme button steps from 9 to
    // 1.
    Click(Btn("But_Diag_Sel"));
    EXPECT_EQ(S().Diag_Num, 1);
    EXPECT_FALSE(Pnl("Kr_2_1")->isHidden());
    Click(Btn("But_Diag_Sel"));
    EXPECT_EQ(S().Diag_Num, 2);
    Click(Btn("But_Scheme_Sel"));
    EXPECT_EQ(S().Sch_Num, 1);
    EXPECT_FALSE(Pnl("Sch_2_1")->isHidden());
    // Now the answer is written with diagram 2 and scheme 1.
    Click(Btn("But_Answer"));
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    const auto records = Read_All(Prot_Path());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].Diag, 2);
    EXPECT_EQ(records[2].Sch, 1);
}

TEST_F(Module_Test, AHugeNameMakesAShortBox)
{
    const QString start = QStringLiteral("Начало");
    const QString end = QStringLiteral("Конец");
    // The name is over a million characters. In UTF-8 each 'ы' takes 2 bytes, far above the
    // 512-byte limit named in the box.
    const QString name = start + QString(1000000, u'ы') + end;
    Start(1, name);
    Answer(true);
    const auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    // The box holds a short fixed text, not the name itself, and nothing is counted.
    EXPECT_EQ(boxes[0].Text, "Имя студента: больше 512 байт, программа записи протоколов столько не принимает.");
    EXPECT_EQ(S().Good_Count, 0u);
}

TEST_F(Module_Test, AWholeTestScripted)
{
    Start(0, "Выпускник");
    // Fifteen answers with 12 right.
    const std::array<bool, 15> right{true, true, false, true, true, true,  false, true,
                                     true, true, true,  true, true, false, true};
    for (bool r : right)
        Answer(r);
    ASSERT_EQ(S().Test_Done, 1);
    const auto records = Read_All(Prot_Path());
    ASSERT_EQ(records.size(), 16u);
    uint8_t good = 0;
    // Record n holds answer n, its running good count, and the mark Mark_For gives for that count
    // after n answers.
    for (int n = 1; n <= 15; ++n) {
        good += right[n - 1] ? 1 : 0;
        EXPECT_EQ(records[n].No, n);
        EXPECT_EQ(records[n].Good, good);
        EXPECT_EQ(records[n].Mark, vt::Mark_For(good, n));
        EXPECT_EQ(vt::Get_Short(records[n].Regim, 12), "Тестирование");
    }
    EXPECT_EQ(Lbl("Mark_Num")->text(), "4"); // 12 of 15
    Click(Btn("But_Que_Rew"));
    EXPECT_EQ(Lbl("L_All_Ans_Num")->text(), "15");
    // The review walks all 15 answers in order. Each one shows its recorded question id and good
    // count.
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(Lbl("Ques_Num")->text(), QString::number(n));
        EXPECT_EQ(S().Que_Id, records[n].Que);
        EXPECT_EQ(Lbl("Good_Que_Num")->text(), QString::number(records[n].Good));
        Click(Btn("But_Next_Que"));
    }
    // Stopping the review ends the test run once, as in the review test above.
    Click(Btn("But_Que_Rew"));
    EXPECT_FALSE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

// The protocol is shared by computers of both systems: an answer is the same 256 bytes
// whichever wrote it. The fixture was written by the Linux build for this very answer; only
// the date and the clock, which it cannot know, are put to its values before the comparison.
TEST_F(Module_Test, ATrainingAnswerIsTheSameBytesOnEverySystem)
{
    // Question 17 on diagram 2, scheme 3, with two markers clicked and SpinBtn1 pressed twice.
    Start(1, "Белова Вера Викторовна");
    Put(17);
    Show(2, 3);
    Click(Marker(2, 3));
    Click(Marker(2, 10));
    Click(Btn("SpinBtn1"));
    Click(Btn("SpinBtn1"));
    Click(Btn("But_Answer"));
    ASSERT_TRUE(zp::seam::Take_Recorded().isEmpty());

    QFile written(Prot_Path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray bytes = written.readAll();
    QFile fixture(QStringLiteral(":/module_test/training_answer.pkd"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    // Two 256-byte records: the first record and the answer.
    ASSERT_EQ(bytes.size(), 2 * 256);
    ASSERT_EQ(expected.size(), bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += 256) {
        const auto *record = reinterpret_cast<const vt::Prot_Rec *>(bytes.constData() + at);
        EXPECT_EQ(vt::Get_Short(record->Date, 8), zp::Today_Short_Date());
        // The clock as the run shows it: "00 : 00" until its first tick, then "mm:ss".
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d\\d ?: ?\\d\\d$")).match(vt::Get_Short(record->Time, 8)).hasMatch())
            << vt::Get_Short(record->Time, 8).toStdString();
        // The length byte plus 8 characters make 9 bytes per field. The Time and Date fields of
        // each record are copied from the fixture, so only the remaining bytes are compared.
        for (const size_t field : {offsetof(vt::Prot_Rec, Time), offsetof(vt::Prot_Rec, Date)})
            bytes.replace(at + qsizetype(field), 9, expected.mid(at + qsizetype(field), 9));
    }
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}
