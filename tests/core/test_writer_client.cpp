// The caller's side of the writer program against a stand-in writer (fake_writer.cpp) that
// answers well, refuses, dies, hangs or answers nonsense.
#include "writer_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

using namespace std::chrono_literals;

// Path of the writer program the tests run, fixed when the tests are built; each test picks how it
// behaves through FAKE_WRITER_MODE.
const QString Fake = QStringLiteral(ZARENT_FAKE_WRITER);
// The one text the client gives for any answer that breaks the exchange; the nonsense, huge, short
// and twice modes all expect exactly this text.
const QString Nonsense = QStringLiteral("Программа записи протоколов ответила не по правилам обмена. "
                                        "Обратитесь к администратору.");

// Each test gets a fresh temporary directory for the pid file, and SetUp and TearDown keep the
// writer's environment variables from passing from one test to the next.
class Writer_Client_Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the temporary directory there is no place for the pid file, so the test stops
        // here rather than reading a wrong count later.
        ASSERT_TRUE(Work.isValid());
        // The writer is told where to record its process id; Pids reads this file back one id per
        // line, so each writer started must leave its id here.
        qputenv("FAKE_WRITER_PID", QFile::encodeName(Pid_File()));
        // Cleared so that a ZARENT_CONFIG set in the shell that runs the tests cannot change the
        // Login the writer reports back.
        qunsetenv("ZARENT_CONFIG");
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so each one a test may set is removed
        // before the next test runs.
        qunsetenv("FAKE_WRITER_MODE");
        qunsetenv("FAKE_WRITER_PID");
        qunsetenv("ZARENT_CONFIG");
    }
    static void Mode(const char *mode) { qputenv("FAKE_WRITER_MODE", mode); }
    QString Pid_File() const { return Work.filePath("pids"); }
    // The process ids of every writer started so far.
    QList<pid_t> Pids() const
    {
        QFile f(Pid_File());
        QList<pid_t> pids;
        // A file that does not exist yet means no writer was started, which gives an empty list
        // rather than a failure; TextsPastTheirBoundsAreNotSent relies on that.
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    pids << pid_t(line.toLong());
        }
        return pids;
    }
    // Signal 0 sends nothing and only checks the process; only ESRCH counts as gone. A process
    // that has exited but has not been reaped still answers kill, so this holds only once it is
    // reaped.
    static bool Gone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

    QTemporaryDir Work;
};

TEST_F(Writer_Client_Test, OneWriterAnswersEveryRequestOfTheRun)
{
    Mode("good");
    // The space in the path checks that the value reaches the writer whole, after --config, and
    // not split in two.
    qputenv("ZARENT_CONFIG", "/tmp/test zarent.conf");
    {
        vt::Writer_Client client(Fake);
        const auto hello = client.Hello();
        ASSERT_TRUE(hello.Ok()) << hello.Message().toStdString();
        EXPECT_EQ(hello.Value().Date, "17.12.26");
        EXPECT_EQ(hello.Value().Login, "--config /tmp/test zarent.conf")
            << "the configuration is passed as one argument";
        EXPECT_EQ(hello.Value().Host, "host");
        EXPECT_TRUE(client.Append(QStringLiteral("Орлов"), vt::Prot_Rec{}, vt::Prot_Rec{}).Ok());
        const auto tested = client.Retest(QStringLiteral("Орлов"), QStringLiteral("Группа 1"));
        ASSERT_TRUE(tested.Ok());
        EXPECT_TRUE(tested.Value());
        const auto review = client.Review_Tail(QStringLiteral("Орлов"), 3);
        ASSERT_TRUE(review.Ok()) << review.Message().toStdString();
        EXPECT_TRUE(review.Value().Has_First);
        EXPECT_EQ(review.Value().First.No, 7);
        ASSERT_EQ(review.Value().Answers.size(), 3u);
        EXPECT_EQ(review.Value().Answers[2].No, 2);
        EXPECT_TRUE(client
                        .Void(QStringLiteral("Орлов"), QStringLiteral("Группа 1"), QStringLiteral("17.12.26"),
                              QStringLiteral("ошибка"))
                        .Ok());
        // One pid after five requests shows that the client starts the writer once and sends every
        // request of the run to it.
        ASSERT_EQ(Pids().size(), 1) << "one process for the run";
    }
    // The pid file outlives the client, so the id can still be read after the scope has destroyed
    // the client.
    EXPECT_TRUE(Gone(Pids()[0])) << "the process ends with the client";

    qunsetenv("ZARENT_CONFIG");
    // A second client on its own checks that without ZARENT_CONFIG no --config argument is given,
    // so Login comes back empty.
    vt::Writer_Client plain(Fake);
    const auto hello = plain.Hello();
    ASSERT_TRUE(hello.Ok());
    EXPECT_EQ(hello.Value().Login, "") << "no configuration without ZARENT_CONFIG";
}

TEST_F(Writer_Client_Test, ARefusalIsTheWritersReasonAndTheWriterGoesOn)
{
    Mode("refuse");
    vt::Writer_Client client(Fake);
    // Two refusals in a row check that a refusal does not end the writer: the second Append still
    // reaches the same process, as the single pid shows.
    for (int i = 0; i < 2; ++i) {
        const auto written = client.Append(QStringLiteral("Орлов"), vt::Prot_Rec{}, vt::Prot_Rec{});
        ASSERT_FALSE(written.Ok());
        // The message is the writer's own reason for refusing, passed on as it came.
        EXPECT_EQ(written.Message(), "Отказано: проверка");
    }
    EXPECT_EQ(Pids().size(), 1);
}

// A writer that cannot be trusted any more is ended, and the run is told why from then on,
// without a second writer.
TEST_F(Writer_Client_Test, AWriterThatDiesHangsOrTalksNonsenseIsEndedAndNamed)
{
    const struct {
        const char *Mode;
        QString Reason;
    } cases[] = {
        {"die", QStringLiteral("Программа записи протоколов завершилась (код 3), не ответив.")},
        {"hang",
         QStringLiteral("Программа записи протоколов не ответила за 0.3 с. Попробуйте ещё раз; "
                        "если не поможет, обратитесь к администратору.")},
        {"nonsense", Nonsense},
        {"huge", Nonsense},
        {"short", Nonsense},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        // The pid file is removed on each round so that Pids counts only the writer of this case.
        QFile::remove(Pid_File());
        Mode(c.Mode);
        // A short timeout keeps the hang case brief; its value appears in the expected hang
        // message as 0.3 с.
        vt::Writer_Client client(Fake, 300ms);
        const auto hello = client.Hello();
        ASSERT_FALSE(hello.Ok());
        EXPECT_EQ(hello.Message(), c.Reason);
        // A second request must give the same reason without starting another writer, which the
        // single pid then confirms.
        const auto again = client.Retest(QStringLiteral("Орлов"), QStringLiteral("Группа 1"));
        ASSERT_FALSE(again.Ok());
        EXPECT_EQ(again.Message(), c.Reason);
        ASSERT_EQ(Pids().size(), 1);
        // The broken writer must already be gone while the client still exists, not only when the
        // client is destroyed.
        EXPECT_TRUE(Gone(Pids()[0]));
    }
}

TEST_F(Writer_Client_Test, AnAnswerNobodyAskedForBreaksTheStream)
{
    // The writer answers more than it is asked, so the second Hello meets an answer that is out of
    // step and fails with the Nonsense text.
    Mode("twice");
    vt::Writer_Client client(Fake);
    ASSERT_TRUE(client.Hello().Ok());
    const auto second = client.Hello();
    ASSERT_FALSE(second.Ok());
    EXPECT_EQ(second.Message(), Nonsense);
}

TEST_F(Writer_Client_Test, AWriterThatStaysAfterItsInputEndsIsKilledWithTheClient)
{
    // The writer keeps running after its input is closed; the client's destructor must still end
    // it, which Gone checks once the scope ends.
    Mode("linger");
    {
        vt::Writer_Client client(Fake);
        ASSERT_TRUE(client.Hello().Ok());
    }
    ASSERT_EQ(Pids().size(), 1);
    EXPECT_TRUE(Gone(Pids()[0]));
}

TEST_F(Writer_Client_Test, NoWriterIsRunThatIsNotAFullPathToAProgram)
{
    const struct {
        QString Program;
        QString Reason;
    } cases[] = {
        {QStringLiteral("Zarent_Writer"), QStringLiteral("путь к ней не полный.")},
        {QString(), QStringLiteral("путь к ней не полный.")},
        {QStringLiteral("/nonexistent/Zarent_Writer"), QStringLiteral("файл не найден.")},
        {QStringLiteral(ZARENT_FAKE_WRITER_SOURCE), QStringLiteral("это не программа.")},
    };
    // Each case fails before any process starts; the message has a fixed beginning and ends with
    // the reason, so only the two ends are compared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Program.toStdString());
        vt::Writer_Client client(c.Program);
        const auto hello = client.Hello();
        ASSERT_FALSE(hello.Ok());
        EXPECT_TRUE(hello.Message().startsWith("Не удалось запустить программу записи протоколов «"))
            << hello.Message().toStdString();
        EXPECT_TRUE(hello.Message().endsWith(c.Reason)) << hello.Message().toStdString();
    }
}

TEST_F(Writer_Client_Test, TextsPastTheirBoundsAreNotSent)
{
    Mode("good");
    vt::Writer_Client client(Fake);
    const QString long_name(300, u'ы'); // 600 bytes of UTF-8
    const auto written = client.Append(long_name, vt::Prot_Rec{}, vt::Prot_Rec{});
    ASSERT_FALSE(written.Ok());
    // Bounds count UTF-8 bytes, not characters: 300 'ы' are 600 bytes, over the 512 allowed for a
    // name, while 256 of them are exactly 512.
    EXPECT_EQ(written.Message(), "Имя студента: больше 512 байт, программа записи протоколов столько не принимает.");
    // The bound is checked before the writer starts, so no pid file exists yet and Pids is empty.
    EXPECT_TRUE(Pids().isEmpty()) << "nothing was asked";
    // 1001 ASCII characters are 1001 bytes, one past the 1000 bytes allowed for a reason.
    const auto voided = client.Void(QStringLiteral("Орлов"), QStringLiteral("Группа 1"), QStringLiteral("17.12.26"),
                                    QString(1001, u'a'));
    ASSERT_FALSE(voided.Ok());
    EXPECT_EQ(voided.Message(), "Причина: больше 1000 байт, программа записи протоколов столько не принимает.");
    // A name just at the bound goes.
    EXPECT_TRUE(client.Append(QString(256, u'ы'), vt::Prot_Rec{}, vt::Prot_Rec{}).Ok());
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is made before any test runs, so Qt classes that need one work inside
    // the tests.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
