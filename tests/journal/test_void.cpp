// A lecturer voids a test through the real writer program on a test's own data folder: the
// writer alone decides who may, the journal shows the void, and the student may test again.
#include "command_line.h"
#include "fixture.h"
#include "journal_data.h"
#include "journal_view.h"
#include "void_run.h"
#include "writer_client.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace {

// Student and group that Use records a run for; CommandLineExitCodes also passes " группа 3 ",
// with blanks around and a lower-case first letter, and expects that void to succeed against this
// group.
const QString Ivanov = QStringLiteral("Иванов Иван");
const QString Group = QStringLiteral("Группа 3");

// Name of the process's real group, or "root" when getgrgid finds no entry; Use writes it as
// LECTURERS_GROUP so the user running the tests counts as a lecturer to the writer.
QString Own_Group()
{
    const group *g = ::getgrgid(::getgid());
    return g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("root");
}

struct Outcome {
    int Code;
    QString Out, Err;
};

// Runs the command-line entry point in this process, with a program name prepended as the first
// argument, and collects both output streams in memory, decoded as UTF-8, together with the exit
// code.
Outcome Command(const QStringList &arguments)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = jr::Run_Command(QStringList{QStringLiteral("Zarent_Journal")} + arguments, out, err);
    return {code, QString::fromUtf8(out.data()), QString::fromUtf8(err.data())};
}

// A data folder whose lecturers are `lecturers`, with one test of today recorded by the writer.
class Void_Test : public testing::Test {
protected:
    // The config has to exist and ZARENT_CONFIG has to point at it before the Writer_Client below
    // is made, so that the writer works in Dir rather than in some other data folder.
    void Use(const QString &lecturers)
    {
        QFile config(Dir.filePath(QStringLiteral("zarent.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("DATA_DIR=" + QFile::encodeName(Dir.path()) + "\nLECTURERS_GROUP=" + lecturers.toUtf8() + '\n');
        config.close();
        qputenv("ZARENT_CONFIG", QFile::encodeName(config.fileName()));
        vt::Writer_Client writer;
        const auto hello = writer.Hello();
        ASSERT_TRUE(hello.Ok()) << hello.Message().toStdString();
        // Today is the writer's date from Hello, not this process's clock, so the recorded run and
        // every void by "today" use the day the writer itself goes by.
        Today = hello.Value().Date;
        const fx::Reg reg{.Date = Today, .Group = Group, .Name = Ivanov};
        const vt::Prot_Rec first = fx::First(reg);
        // One testing run of three answers, numbered 1 to 3, each written through the writer so
        // that the run is recorded as the writer records it.
        for (const auto &[no, shown, good] :
             {std::tuple{1, fx::Right_Arc, 1}, std::tuple{2, fx::Wrong_Point, 1}, std::tuple{3, fx::Right_Choice, 2}}) {
            const auto written = writer.Append(Ivanov, first, fx::Answer(uint8_t(no), shown, uint8_t(good), 2, reg));
            ASSERT_TRUE(written.Ok()) << written.Message().toStdString();
        }
    }
    // Without this, a later test in the same process would still find this test's config, which
    // points into a folder that no longer exists.
    void TearDown() override { qunsetenv("ZARENT_CONFIG"); }

    QString Report() const { return Dir.filePath(QStringLiteral("Report")); }
    // Each call reads the Report folder afresh, so a reload after Void_Run sees what the writer
    // changed.
    jr::Journal Load() const { return *jr::Load_Folder(Report()); }
    // Asks the writer through Retest whether Ivanov's test still stands: false after a void means
    // the student may test again; a failed request fails the test and also returns false.
    bool Test_Stands()
    {
        vt::Writer_Client writer;
        const auto stands = writer.Retest(Ivanov, Group);
        EXPECT_TRUE(stands.Ok()) << stands.Message().toStdString();
        return stands.Ok() && stands.Value();
    }

    QTemporaryDir Dir;
    QString Today;
};

TEST_F(Void_Test, ALecturerVoidsAndTheJournalShowsWhoAndWhy)
{
    Use(Own_Group());
    ASSERT_TRUE(Test_Stands());
    jr::Journal before = Load();
    ASSERT_EQ(before.Runs.size(), 1u);
    // Can_Void accepts only a run of the given day: the same run is refused for another day.
    EXPECT_TRUE(jr::Can_Void(before.Runs[0], Today));
    EXPECT_FALSE(jr::Can_Void(before.Runs[0], QStringLiteral("01.01.20"))) << "another day's test";

    vt::Writer_Client writer;
    // A reason of blanks only counts as no reason, and Void_Run refuses it.
    const auto empty = jr::Void_Run(before, 0, QStringLiteral("   "), writer);
    EXPECT_FALSE(empty.Ok()) << "a reason is required";
    const auto voided = jr::Void_Run(before, 0, QStringLiteral("отключили свет"), writer);
    ASSERT_TRUE(voided.Ok()) << voided.Message().toStdString();

    const jr::Journal after = Load();
    // Still one run after the void: voiding marks the run and keeps it in the journal.
    ASSERT_EQ(after.Runs.size(), 1u);
    const jr::Run &run = after.Runs[0];
    EXPECT_TRUE(run.Voided);
    EXPECT_FALSE(run.Counted());
    EXPECT_FALSE(jr::Can_Void(run, Today));
    EXPECT_EQ(run.Void_Reason, QStringLiteral("отключили свет"));
    EXPECT_FALSE(run.Void_Login.isEmpty());
    EXPECT_TRUE(jr::Status_Text(run).contains(
        QStringLiteral("отменён: отключили свет (%1, %2)").arg(run.Void_Login, run.Void_Time)))
        << jr::Status_Text(run).toStdString();
    EXPECT_FALSE(Test_Stands()) << "the student may take the test again";
    // Voided once, the run cannot be voided again.
    EXPECT_FALSE(jr::Void_Run(after, 0, QStringLiteral("ещё раз"), writer).Ok());
}

TEST_F(Void_Test, ANonLecturerIsRefusedWithTheWritersMessage)
{
    // Lecturers are "nogroup", which the next line checks is not this process's group, so the
    // writer refuses the void; both the library call and the command line have to show the
    // writer's refusal and leave the run standing.
    Use(QStringLiteral("nogroup"));
    ASSERT_NE(Own_Group(), QStringLiteral("nogroup"));
    const jr::Journal before = Load();
    ASSERT_EQ(before.Runs.size(), 1u);
    vt::Writer_Client writer;
    const auto voided = jr::Void_Run(before, 0, QStringLiteral("болел"), writer);
    ASSERT_FALSE(voided.Ok());
    EXPECT_TRUE(voided.Message().contains(QStringLiteral("только преподаватель"))) << voided.Message().toStdString();
    EXPECT_FALSE(Load().Runs[0].Voided);
    EXPECT_TRUE(Test_Stands());

    const Outcome cli = Command({QStringLiteral("--void"), Ivanov, Group, Today, QStringLiteral("--reason"),
                                 QStringLiteral("болел"), Report()});
    // Exit code 1, the same code the cases below give a well-formed command that voids nothing,
    // not the 2 they give a malformed one.
    EXPECT_EQ(cli.Code, 1);
    EXPECT_TRUE(cli.Err.contains(QStringLiteral("только преподаватель"))) << cli.Err.toStdString();
    EXPECT_TRUE(Test_Stands());
}

TEST_F(Void_Test, CommandLineExitCodes)
{
    Use(Own_Group());
    const QString other = QTemporaryDir().path();
    struct Case {
        QStringList Arguments;
        int Code;
        const char *Why;
    };
    // The cases run in order against one folder: 2 for a malformed command line, 1 when it is
    // well-formed but no run is voided, 0 for the single "done" case, and the "voided already"
    // case after it depends on that void.
    const QString reason = QStringLiteral("--reason");
    const QString void_ = QStringLiteral("--void");
    // clang-format off
    const Case cases[] = {
        {{void_, Ivanov, Group, Today, Report()}, 2, "no reason"},
        {{void_, Ivanov, Group, Today, reason, QStringLiteral("  "), Report()}, 2, "an empty reason"},
        {{void_, Ivanov, Group, reason, QStringLiteral("болел"), Report()}, 2, "no date"},
        {{void_, Ivanov, Group, QStringLiteral("вчера"), reason, QStringLiteral("болел"), Report()}, 2, "not a date"},
        {{void_, Ivanov, Group, Today, reason, QStringLiteral("болел"), QStringLiteral("--group"), Group, Report()}, 2, "a filter"},
        {{QStringLiteral("--csv"), reason, QStringLiteral("болел"), Report()}, 2, "a reason without --void"},
        {{void_, QStringLiteral("Петров Пётр"), Group, Today, reason, QStringLiteral("болел"), Report()}, 1, "no such student"},
        {{void_, Ivanov, QStringLiteral("Группа 4"), Today, reason, QStringLiteral("болел"), Report()}, 1, "another group"},
        {{void_, Ivanov, Group, QStringLiteral("01.01.20"), reason, QStringLiteral("болел"), Report()}, 1, "another day"},
        {{void_, Ivanov, Group, Today, reason, QStringLiteral("болел"), Dir.filePath(QStringLiteral("нет"))}, 1, "no folder"},
        {{void_, Ivanov, QStringLiteral(" группа 3 "), Today, reason, QStringLiteral("болел"), Report()}, 0, "done"},
        {{void_, Ivanov, Group, Today, reason, QStringLiteral("ещё раз"), Report()}, 1, "voided already"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Outcome o = Command(c.Arguments);
        EXPECT_EQ(o.Code, c.Code) << c.Why << ": " << o.Err.toStdString();
        // On success the output repeats the reason; every failure has to say something on the
        // error stream.
        if (c.Code == 0)
            EXPECT_TRUE(o.Out.contains(QStringLiteral("болел"))) << o.Out.toStdString();
        else
            EXPECT_FALSE(o.Err.isEmpty()) << c.Why;
    }
    const jr::Journal after = Load();
    ASSERT_EQ(after.Runs.size(), 1u);
    // The reason is still "болел": the later "ещё раз" attempt changed nothing.
    EXPECT_EQ(after.Runs[0].Void_Reason, QStringLiteral("болел"));
}

// The writer voids in its own data folder: a copy of the protocols elsewhere is not what it
// voided, and the lecturer is told so instead of being told it is done.
TEST_F(Void_Test, AFolderThatIsNotTheWritersIsNotReportedAsVoided)
{
    // The copy holds the same protocol files as Report, but it is not the writer's data folder, so
    // the command has to fail with code 1 instead of reporting a void.
    Use(Own_Group());
    QTemporaryDir copy;
    for (const QString &name : QDir(Report()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(Report()).filePath(name), copy.filePath(name)));
    const Outcome o = Command({QStringLiteral("--void"), Ivanov, Group, Today, QStringLiteral("--reason"),
                               QStringLiteral("болел"), copy.path()});
    EXPECT_EQ(o.Code, 1) << o.Out.toStdString();
    EXPECT_TRUE(o.Err.contains(QStringLiteral("своей папке данных"))) << o.Err.toStdString();
}

} // namespace
