// Protocol records and files for the journal's tests, built as the module writes them.
#pragma once

#include "protocol.h"

#include <QFile>
#include <QString>

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace fx {

// Defaults for the header fields every record of a run carries; a test changes only the fields it
// needs to differ.
struct Reg {
    QString Date = QStringLiteral("17.12.26");
    QString Regim = vt::Regim_Testing;
    QString Group = QStringLiteral("Группа 3");
    QString Name = QStringLiteral("Иванов Иван");
};

// The first record of a run: Time is 00:40, and No, the marks and the answer fields stay zero from
// the value-initialised record.
inline vt::Prot_Rec First(const Reg &reg = {})
{
    vt::Prot_Rec r{};
    vt::Set_Short(r.Time, 8, QStringLiteral("00:40"));
    vt::Set_Short(r.Name, 17, reg.Name);
    vt::Set_Short(r.Date, 8, reg.Date);
    vt::Set_Short(r.Group, 9, reg.Group);
    vt::Set_Short(r.Regim, 12, reg.Regim);
    return r;
}

// Only Crank has a default, so a Shown is written with Que, Diag and Sch given, as the constants
// below are; Marks lists marker numbers counted from 1.
struct Shown {
    uint8_t Que, Diag, Sch, Crank = 0;
    std::initializer_list<int> Marks = {};
};

// Starts from First so the header fields match the run's first record, then sets Time and the
// answer fields; marker k sets Marks[k - 1], so marker 30 sets Marks[29].
inline vt::Prot_Rec Answer(uint8_t no, const Shown &s, uint8_t good, uint8_t mark, const Reg &reg = {},
                           const QString &time = QStringLiteral("01:00"))
{
    vt::Prot_Rec r = First(reg);
    vt::Set_Short(r.Time, 8, time);
    r.No = no;
    r.Que = s.Que;
    r.Diag = s.Diag;
    r.Sch = s.Sch;
    r.Crank = s.Crank;
    r.Good = good;
    r.Mark = mark;
    for (int k : s.Marks)
        r.Marks[k - 1] = 1;
    return r;
}

// Each record is written as its raw bytes, sizeof apart, in the order given; tail lets a test add
// bytes after the last whole record.
inline void Write(const QString &path, const std::vector<vt::Prot_Rec> &recs, const QByteArray &tail = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    for (const vt::Prot_Rec &r : recs)
        f.write(reinterpret_cast<const char *>(&r), sizeof r);
    f.write(tail);
}

// Right answers to a few questions, one per kind, with diagram 3 (question 1 on diagram
// 3 needs markers 1-8 and 28-34; question 56 a point of 25-33; question 82 crank 60).
inline const Shown Right_Arc{1, 3, 3, 0, {1, 2, 3, 4, 5, 6, 7, 8, 28, 29, 30, 31, 32, 33, 34}};
inline const Shown Right_Point{56, 3, 3, 0, {30}};
inline const Shown Right_Choice{82, 4, 4, 60, {1}};
inline const Shown Wrong_Arc{1, 3, 3, 0, {1, 2}};
inline const Shown Wrong_Point{56, 3, 3, 0, {1}};
inline const Shown Wrong_Choice{82, 4, 4, 10, {1}};

} // namespace fx
