/*
 * Runs the protocol writer as a child process and exchanges requests and answers with it over its
 * standard input and output. Each public call builds a Request (an op byte, then little-endian
 * numbers, length-prefixed UTF-8 texts and raw records), passes it to Ask, and checks the answer
 * with a Reader that must use it up exactly. Ask starts the process on first use, keeps the whole
 * exchange under one deadline, and returns either the answer body or the writer's refusal. Any
 * failure of the exchange itself goes through Break, which kills the process and keeps the reason,
 * so every later call fails with that same reason.
 */
#include "writer_client.h"

#include "wire.h"

#include "zplatform.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vt {
namespace {

// A writer whose input has closed ends on its own at once; this only bounds a stuck one.
constexpr int Closing_Wait_Ms = 2000;
// An answer header is one status byte followed by the body's size as four little-endian bytes.
constexpr qsizetype Header_Bytes = 1 + 4;

const QString Text_Writer = QStringLiteral("Программа записи протоколов");

QString Too_Long(const QString &what, size_t bound)
{
    return QStringLiteral("%1: больше %2 байт, программа записи протоколов столько не принимает.").arg(what).arg(bound);
}

// A request: its op, then its fields in the order wire.h gives.
class Request {
public:
    explicit Request(wire::Op op) { Bytes.append(char(op)); }
    void U32(uint32_t value)
    {
        char le[4];
        qToLittleEndian(value, le);
        Bytes.append(le, 4);
    }
    // The record is copied byte for byte, Prot_Rec_Size bytes, with no conversion of its fields.
    void Record(const Prot_Rec &record) { Bytes.append(reinterpret_cast<const char *>(&record), Prot_Rec_Size); }
    // False when the text passes its bound: the writer would refuse it and stop reading.
    bool Text(const QString &text, size_t bound)
    {
        const QByteArray utf8 = text.toUtf8();
        // The bound counts UTF-8 bytes, not characters: a Cyrillic letter takes two bytes, so a
        // 20-letter name costs 40 bytes.
        if (size_t(utf8.size()) > bound)
            return false;
        char le[2];
        qToLittleEndian(uint16_t(utf8.size()), le);
        Bytes.append(le, 2);
        Bytes.append(utf8);
        return true;
    }
    QByteArray Bytes;
};

// Reads a result of the writer: every read is bounded by what the answer holds, and a
// result with bytes left over is as wrong as one cut short.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : Bytes(bytes) {}
    std::optional<uint8_t> U8()
    {
        const std::optional<QByteArray> b = Take(1);
        return b ? std::optional<uint8_t>(uint8_t(b->at(0))) : std::nullopt;
    }
    std::optional<uint32_t> U32()
    {
        const std::optional<QByteArray> b = Take(4);
        return b ? std::optional<uint32_t>(qFromLittleEndian<uint32_t>(b->constData())) : std::nullopt;
    }
    std::optional<QString> Text()
    {
        const std::optional<QByteArray> size = Take(2);
        if (!size)
            return std::nullopt;
        // The length comes from the answer itself. Take refuses it when fewer bytes remain, so a
        // length that runs past the end gives nullopt instead of a short read.
        const std::optional<QByteArray> b = Take(qFromLittleEndian<uint16_t>(size->constData()));
        return b ? std::optional<QString>(QString::fromUtf8(*b)) : std::nullopt;
    }
    bool Record(Prot_Rec &record)
    {
        const std::optional<QByteArray> b = Take(qsizetype(Prot_Rec_Size));
        if (b)
            std::memcpy(&record, b->constData(), Prot_Rec_Size);
        return b.has_value();
    }
    std::optional<QByteArray> Take(qsizetype n)
    {
        // The check compares n with the bytes still left. An empty answer leaves 0, so any n above
        // 0 fails.
        if (n > Bytes.size() - At)
            return std::nullopt;
        const QByteArray b = Bytes.mid(At, n);
        At += n;
        return b;
    }
    bool At_End() const { return At == Bytes.size(); }

private:
    // This is a reference, so the Reader must not outlive the answer bytes it was built on.
    const QByteArray &Bytes;
    qsizetype At = 0;
};

const QString Text_Nonsense =
    Text_Writer + QStringLiteral(" ответила не по правилам обмена. Обратитесь к администратору.");

// Each wait gets the time left on the shared deadline, never a negative number; an expired
// deadline gives 0.
int Remaining_Ms(const QDeadlineTimer &deadline) { return int(std::max<qint64>(deadline.remainingTime(), 0)); }

QString Ended_Text(const QProcess &process)
{
    if (process.exitStatus() == QProcess::CrashExit)
        return Text_Writer + QStringLiteral(" завершилась аварийно, не ответив.");
    return Text_Writer + QStringLiteral(" завершилась (код %1), не ответив.").arg(process.exitCode());
}

} // namespace

Writer_Client::Writer_Client(QString program, std::chrono::milliseconds wait)
    : Program_(std::move(program)), Wait_(wait)
{
}

Writer_Client::~Writer_Client() { Stop(); }

QString Writer_Client::Default_Program()
{
    // Without an application there is no own folder; an empty path is refused at the start.
    if (!QCoreApplication::instance())
        return {};
    // The writer is looked for next to the running program, under the file name that
    // ZARENT_WRITER_FILE gives at build time.
    return QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(ZARENT_WRITER_FILE);
}

QStringList Writer_Client::Arguments()
{
    // When ZARENT_CONFIG is set, the writer gets "--config" and its value; when it is unset or
    // empty, the writer gets no arguments.
    const QString config = qEnvironmentVariable("ZARENT_CONFIG");
    if (config.isEmpty())
        return {};
    return {QStringLiteral("--config"), config};
}

zp::Result<> Writer_Client::Start()
{
    const QString shown = zp::Elide_Middle(QDir::toNativeSeparators(Program_));
    const QString cannot = QStringLiteral("Не удалось запустить программу записи протоколов «%1»: ").arg(shown);
    // A relative path would be looked up on the search path, where anyone can plant one.
    const QFileInfo file(Program_);
    if (Program_.isEmpty() || !file.isAbsolute())
        return zp::Result<>::Failure(Break(cannot + QStringLiteral("путь к ней не полный.")));
    if (!file.exists())
        return zp::Result<>::Failure(Break(cannot + QStringLiteral("файл не найден.")));
    auto process = std::make_unique<QProcess>();
    process->setProgram(Program_);
    process->setArguments(Arguments());
    // Its own diagnostics go where ours go; only answers come on its output.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QIODevice::ReadWrite);
    // Wait_ also bounds the start. On failure the file's own flags choose the message, the local
    // process is destroyed, and Break makes the reason stick for later calls.
    if (!process->waitForStarted(int(Wait_.count()))) {
        const bool runnable = file.isExecutable() && file.isFile();
        return zp::Result<>::Failure(Break(
            cannot + (runnable ? QStringLiteral("система отказала в запуске.") : QStringLiteral("это не программа."))));
    }
    // Process_ is set only after the process has started, so a null Process_ in Ask means no
    // process has been started yet, or Stop has dropped it.
    Process_ = std::move(process);
    return zp::Result<>::Success();
}

QString Writer_Client::Break(const QString &why)
{
    // A process that has already ended is not killed. Either way it is dropped and the reason is
    // kept.
    if (Process_ && Process_->state() != QProcess::NotRunning) {
        Process_->kill();
        Process_->waitForFinished(Closing_Wait_Ms);
    }
    Process_.reset();
    // Neither this function nor Stop ever clears Broken_, so once it is set, every Ask fails with
    // it for the life of this client.
    Broken_ = why;
    return why;
}

void Writer_Client::Stop()
{
    if (!Process_)
        return;
    if (Process_->state() != QProcess::NotRunning) {
        // The end of its input is the writer's sign to finish what it does and leave.
        Process_->closeWriteChannel();
        // A writer that has not finished within Closing_Wait_Ms is killed, so Stop, and the
        // destructor with it, waits at most about four seconds.
        if (!Process_->waitForFinished(Closing_Wait_Ms)) {
            Process_->kill();
            Process_->waitForFinished(Closing_Wait_Ms);
        }
    }
    Process_.reset();
}

zp::Result<QByteArray> Writer_Client::Ask(const QByteArray &request)
{
    using Failure = zp::Result<QByteArray>;
    // A broken client never restarts the writer: the saved reason is returned before any start is
    // tried.
    if (!Broken_.isEmpty())
        return Failure::Failure(Broken_);
    if (!Process_) {
        const zp::Result<> started = Start();
        // A failed start has already gone through Break, so later calls get this same reason.
        if (!started)
            return Failure::Failure(started.Message());
    }
    QProcess &process = *Process_;
    // Bytes before a request answer nothing that was asked.
    if (process.bytesAvailable() > 0)
        return Failure::Failure(Break(Text_Nonsense));

    // One deadline of Wait_ covers writing the request and reading both the header and the body,
    // not each step on its own.
    const QDeadlineTimer deadline(Wait_);
    const QString hung = Text_Writer
        + QStringLiteral(" не ответила за %1 с. Попробуйте ещё раз; если не поможет, обратитесь к администратору.")
              .arg(Wait_.count() / 1000.0);
    process.write(request);
    // Both writing and reading are checked against the process ending and against the deadline, so
    // a writer that dies or stalls fails the call instead of blocking it.
    while (process.bytesToWrite() > 0) {
        if (process.state() == QProcess::NotRunning)
            return Failure::Failure(Break(Ended_Text(process)));
        if (deadline.hasExpired())
            return Failure::Failure(Break(hung));
        process.waitForBytesWritten(Remaining_Ms(deadline));
    }
    // Waits until n bytes are there to read; the reason when they never come.
    const auto wait_for = [&](qsizetype n) -> std::optional<QString> {
        while (process.bytesAvailable() < n) {
            if (process.state() == QProcess::NotRunning)
                return Ended_Text(process);
            if (deadline.hasExpired())
                return hung;
            // The return value is not needed, because the loop checks the bytes, the process state
            // and the deadline again on each round.
            process.waitForReadyRead(Remaining_Ms(deadline));
        }
        return std::nullopt;
    };
    if (const std::optional<QString> why = wait_for(Header_Bytes))
        return Failure::Failure(Break(*why));
    const QByteArray header = process.read(Header_Bytes);
    const uint8_t status = uint8_t(header.at(0));
    const uint32_t size = qFromLittleEndian<uint32_t>(header.constData() + 1);
    // Only the two known statuses and a size within Max_Answer_Bytes are accepted. Anything else
    // means the exchange is out of step, so the process is broken instead of being read further.
    if ((status != uint8_t(wire::Status::Done) && status != uint8_t(wire::Status::Refused))
        || size > wire::Max_Answer_Bytes)
        return Failure::Failure(Break(Text_Nonsense));
    if (const std::optional<QString> why = wait_for(qsizetype(size)))
        return Failure::Failure(Break(*why));
    QByteArray body = process.read(qsizetype(size));
    // A refusal is the writer's own answer and leaves the process running; only its UTF-8 reason
    // becomes the failure.
    if (status == uint8_t(wire::Status::Refused)) {
        const QString reason = QString::fromUtf8(body);
        return Failure::Failure(reason.isEmpty() ? Text_Writer + QStringLiteral(" отказала, не сказав почему.")
                                                 : reason);
    }
    return body;
}

zp::Result<Writer_Hello> Writer_Client::Hello()
{
    using R = zp::Result<Writer_Hello>;
    const zp::Result<QByteArray> answer = Ask(Request(wire::Op::Hello).Bytes);
    if (!answer)
        return R::Failure(answer.Message());
    Reader read(answer.Value());
    // The date comes first as a fixed Max_Date_Bytes bytes, not as a length-prefixed text, and it
    // must read as "dd.MM.yy". The login and host follow as texts.
    const std::optional<QByteArray> date = read.Take(wire::Max_Date_Bytes);
    const std::optional<QString> login = read.Text();
    const std::optional<QString> host = read.Text();
    if (!date || !login || !host || !read.At_End()
        || !QDate::fromString(QString::fromLatin1(*date), QStringLiteral("dd.MM.yy")).isValid())
        return R::Failure(Break(Text_Nonsense));
    return Writer_Hello{QString::fromLatin1(*date), *login, *host};
}

zp::Result<> Writer_Client::Append(const QString &name, const Prot_Rec &first, const Prot_Rec &record)
{
    Request request(wire::Op::Append);
    // A text over its bound fails before anything is sent and without Break, so the writer is
    // still usable for the next call.
    if (!request.Text(name, wire::Max_Name_Bytes))
        return zp::Result<>::Failure(Too_Long(QStringLiteral("Имя студента"), wire::Max_Name_Bytes));
    request.Record(first);
    request.Record(record);
    const zp::Result<QByteArray> answer = Ask(request.Bytes);
    if (!answer)
        return zp::Result<>::Failure(answer.Message());
    // Append and Void answer with an empty body; any body at all breaks the client.
    if (!answer.Value().isEmpty())
        return zp::Result<>::Failure(Break(Text_Nonsense));
    return zp::Result<>::Success();
}

zp::Result<bool> Writer_Client::Retest(const QString &name, const QString &group)
{
    using R = zp::Result<bool>;
    Request request(wire::Op::Retest);
    if (!request.Text(name, wire::Max_Name_Bytes))
        return R::Failure(Too_Long(QStringLiteral("Имя студента"), wire::Max_Name_Bytes));
    if (!request.Text(group, wire::Max_Group_Bytes))
        return R::Failure(Too_Long(QStringLiteral("Название группы"), wire::Max_Group_Bytes));
    const zp::Result<QByteArray> answer = Ask(request.Bytes);
    if (!answer)
        return R::Failure(answer.Message());
    Reader read(answer.Value());
    const std::optional<uint8_t> tested = read.U8();
    // The answer is a single byte, 0 or 1, and nothing else.
    if (!tested || *tested > 1 || !read.At_End())
        return R::Failure(Break(Text_Nonsense));
    return *tested == 1;
}

zp::Result<Writer_Review> Writer_Client::Review_Tail(const QString &name, uint32_t max)
{
    using R = zp::Result<Writer_Review>;
    // The request never asks for more than Max_Review_Records, and an answer that claims more than
    // the asked count is rejected.
    max = std::min(max, wire::Max_Review_Records);
    Request request(wire::Op::Review_Tail);
    if (!request.Text(name, wire::Max_Name_Bytes))
        return R::Failure(Too_Long(QStringLiteral("Имя студента"), wire::Max_Name_Bytes));
    request.U32(max);
    const zp::Result<QByteArray> answer = Ask(request.Bytes);
    if (!answer)
        return R::Failure(answer.Message());
    Reader read(answer.Value());
    Writer_Review review;
    const std::optional<uint8_t> has_first = read.U8();
    if (!has_first || *has_first > 1)
        return R::Failure(Break(Text_Nonsense));
    review.Has_First = *has_first == 1;
    // The first record is present only when the flag byte is 1.
    if (review.Has_First && !read.Record(review.First))
        return R::Failure(Break(Text_Nonsense));
    const std::optional<uint32_t> n = read.U32();
    if (!n || *n > max)
        return R::Failure(Break(Text_Nonsense));
    // The count is checked against max before the resize, so a bad count cannot cause a huge
    // allocation.
    review.Answers.resize(*n);
    for (Prot_Rec &record : review.Answers) {
        if (!read.Record(record))
            return R::Failure(Break(Text_Nonsense));
    }
    if (!read.At_End())
        return R::Failure(Break(Text_Nonsense));
    return review;
}

zp::Result<> Writer_Client::Void(const QString &name, const QString &group, const QString &date, const QString &reason)
{
    // Void sends four texts in the order name, group, date, reason, each under its own bound.
    Request request(wire::Op::Void);
    if (!request.Text(name, wire::Max_Name_Bytes))
        return zp::Result<>::Failure(Too_Long(QStringLiteral("Имя студента"), wire::Max_Name_Bytes));
    if (!request.Text(group, wire::Max_Group_Bytes))
        return zp::Result<>::Failure(Too_Long(QStringLiteral("Название группы"), wire::Max_Group_Bytes));
    if (!request.Text(date, wire::Max_Date_Bytes))
        return zp::Result<>::Failure(Too_Long(QStringLiteral("Дата"), wire::Max_Date_Bytes));
    if (!request.Text(reason, wire::Max_Reason_Bytes))
        return zp::Result<>::Failure(Too_Long(QStringLiteral("Причина"), wire::Max_Reason_Bytes));
    const zp::Result<QByteArray> answer = Ask(request.Bytes);
    if (!answer)
        return zp::Result<>::Failure(answer.Message());
    if (!answer.Value().isEmpty())
        return zp::Result<>::Failure(Break(Text_Nonsense));
    return zp::Result<>::Success();
}

} // namespace vt
