// A Report folder as the writer program leaves it: protocols and the ledger lines of their
// records, written in the order the records came.
#pragma once

#include "fixture.h"
#include "ledger.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <string>
#include <vector>

namespace fx {

class Ledger_Writer {
public:
    // Goes on the chain of the folder's ledger when it has one.
    explicit Ledger_Writer(const QString &folder) : Folder(folder)
    {
        QFile f(Path());
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = f.readAll().trimmed();
        if (!text.isEmpty())
            Prev = vt::ledger::Parse_Line(text.mid(text.lastIndexOf('\n') + 1).toStdString())->Chain;
    }

    // Appends rec to the protocol name (".pkd" included) and its line to the ledger.
    void Append(const QString &name, const vt::Prot_Rec &rec, const std::string &login = "ivanov",
                const std::string &host = "lab-1")
    {
        QFile f(QDir(Folder).filePath(name));
        if (!f.open(QIODevice::Append))
            throw std::runtime_error("cannot write " + name.toStdString());
        const qint64 record = f.size() / qint64(sizeof rec);
        f.write(reinterpret_cast<const char *>(&rec), sizeof rec);
        vt::ledger::Entry e;
        e.What = vt::ledger::Kind::Append;
        e.Time = "2026-12-17T13:05:02Z";
        e.Login = login;
        e.Host = host;
        e.File = name.toStdString();
        e.Record = uint64_t(record);
        e.Detail = vt::ledger::Record_Hash(&rec);
        Line(e);
    }

    // A lecturer's void of the run whose first answer is record first.
    void Void(const QString &name, uint64_t first, const std::string &reason)
    {
        vt::ledger::Entry e;
        e.What = vt::ledger::Kind::Void;
        e.Time = "2026-12-18T09:00:00Z";
        e.Login = "petrova";
        e.Host = "kafedra";
        e.File = name.toStdString();
        e.Record = first;
        e.Detail = reason;
        Line(e);
    }

    QString Path() const { return QDir(Folder).filePath(QStringLiteral("zarent.ledger")); }

private:
    void Line(vt::ledger::Entry &e)
    {
        e.Prev = Prev;
        const std::string line = vt::ledger::Format_Line(e);
        Prev = vt::ledger::Parse_Line(line)->Chain;
        QFile f(Path());
        if (!f.open(QIODevice::Append))
            throw std::runtime_error("cannot write the ledger");
        f.write((line + '\n').c_str());
    }

    QString Folder;
    std::string Prev{vt::ledger::First_Prev};
};

} // namespace fx
