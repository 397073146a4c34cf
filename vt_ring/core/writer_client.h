// The caller's side of the writer program (wire.h): the only thing that writes protocols.
// The module and the journal ask it; they never write a protocol themselves.
#pragma once

#include "prot_layout.h"

#include "zp_result.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class QProcess;

namespace vt {

// The writer's "hello": its date is the run's date, from the clock and the zone of the
// writer, not of the caller.
struct Writer_Hello {
    QString Date; // "dd.MM.yy"
    QString Login;
    QString Host;
};

// The review's read: record 0 (when the protocol has one) and the last answers, oldest first.
struct Writer_Review {
    bool Has_First = false;
    Prot_Rec First{};
    std::vector<Prot_Rec> Answers;
};

// What a run asks of whoever writes protocols: the writer program, or a test's stand-in
// where the point is what the run does with an answer.
class Protocol_Writer {
public:
    virtual ~Protocol_Writer() = default;
    virtual zp::Result<Writer_Hello> Hello() = 0;
    // first becomes record 0 when the protocol has none yet.
    virtual zp::Result<> Append(const QString &name, const Prot_Rec &first, const Prot_Rec &record) = 0;
    // Whether a test of the writer's today stands, by that name and group, not voided.
    virtual zp::Result<bool> Retest(const QString &name, const QString &group) = 0;
    virtual zp::Result<Writer_Review> Review_Tail(const QString &name, uint32_t max) = 0;
};

// How long one request may take before the writer is taken for hung.
inline constexpr std::chrono::milliseconds Writer_Answer_Wait{10000};

// The writer program, started at the first request and kept for the run: one process a
// client, its requests over its standard input and output, each answered within the wait.
// A writer that cannot be started, dies, hangs or answers what the wire does not allow is
// ended, and every later request fails with the reason (the stream can no longer be
// trusted). Destroying the client ends the process: nothing of it outlives the run.
class Writer_Client final : public Protocol_Writer {
public:
    // program: the writer's file, by default Zarent_Writer in this program's own folder.
    explicit Writer_Client(QString program = Default_Program(), std::chrono::milliseconds wait = Writer_Answer_Wait);
    ~Writer_Client() override;
    Writer_Client(const Writer_Client &) = delete;
    Writer_Client &operator=(const Writer_Client &) = delete;

    // Zarent_Writer beside the running program; never looked up on a search path.
    static QString Default_Program();
    // "--config <file>" when ZARENT_CONFIG is set (tests, the development tree), else none:
    // the installed writer reads its own configuration and refuses another.
    static QStringList Arguments();

    zp::Result<Writer_Hello> Hello() override;
    zp::Result<> Append(const QString &name, const Prot_Rec &first, const Prot_Rec &record) override;
    zp::Result<bool> Retest(const QString &name, const QString &group) override;
    zp::Result<Writer_Review> Review_Tail(const QString &name, uint32_t max) override;
    // The lecturer voids the test of that name and group on date ("dd.MM.yy").
    zp::Result<> Void(const QString &name, const QString &group, const QString &date, const QString &reason);

private:
    // Sends request and gives the bytes of the writer's result, or the reason it refused
    // or could not answer.
    zp::Result<QByteArray> Ask(const QByteArray &request);
    zp::Result<> Start();
    // Ends the process and keeps why for every later request.
    QString Break(const QString &why);
    void Stop();

    QString Program_;
    std::chrono::milliseconds Wait_;
    std::unique_ptr<QProcess> Process_;
    QString Broken_;
};

} // namespace vt
