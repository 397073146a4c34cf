// The folder's ledger (vt_ring/record/ledger.h) as the journal checks protocols against it:
// the chain read line by line, and for each protocol file what the writer program recorded
// of it, so that a record changed, cut, reordered, added or removed by anyone else is seen.
#pragma once

#include "journal_data.h"
#include "prot_layout.h"

#include "zp_shared_file.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace jr {

// One A line as kept for the comparison: the record's hash and who wrote it where.
struct Ledger_Record {
    std::array<char, 64> Hash{}; // all zero: no line for the record
    uint32_t Login = 0, Host = 0; // indices into Ledger::Names
};

struct Ledger_Void {
    uint64_t Record = 0; // the voided run's first answer record
    QString Login, Time, Reason;
};

struct Ledger_File {
    QString Name; // in the folder
    std::vector<Ledger_Record> Records; // by record number
    std::vector<Ledger_Void> Voids;
    QString Suspect; // why its lines cannot be trusted (a chain break at them); empty when they can
};

// What a protocol's records are to the ledger.
struct File_Verdict {
    bool Changed = false;
    QStringList Reasons; // Russian, for «Проблемы»: records changed or reordered, the file cut
    // Records from this one on are not (yet) known to the ledger: the writer appends the
    // record before its line, so they may be lines the ledger gets a moment later.
    uint64_t Unknown_From = 0;
    uint64_t Unknown_Count = 0;
};

class Ledger {
public:
    // The ledger of folder. Nothing is read yet.
    explicit Ledger(const QString &folder);

    // Reads the lines written since the last call (all on the first), checking the chain.
    // Only whole lines are taken: a line being written is read by the next call.
    void Read_More();

    // Whether there is a ledger to check against (it exists and could be read).
    bool Present() const { return Present_; }
    // What is wrong with the ledger itself: it is missing or unreadable, a line is bad, the
    // chain breaks.
    const std::vector<Problem> &Problems() const { return Problems_; }
    // The files it names, in the order it first names them.
    const std::vector<Ledger_File> &Files() const { return Files_; }
    // The file of that name in the folder; nullptr when the ledger names no such file.
    const Ledger_File *Find(const QString &name) const;
    const std::vector<QString> &Names() const { return Names_; }

    // recs against the lines of file (nullptr when the ledger names no such file); the file's
    // Suspect is not looked at.
    static File_Verdict Compare(const Ledger_File *file, std::span<const vt::Prot_Rec> recs);

private:
    // A line names its file, login and host by their bytes: they are looked up as they stand,
    // each turned into text once, when first met.
    struct Bytes_Hash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };
    using Index_Of = std::unordered_map<std::string, uint32_t, Bytes_Hash, std::equal_to<>>;
    static constexpr uint32_t No_File = UINT32_MAX;

    void Take_Line(std::string_view line);
    void Bad_Line(const QString &reason);
    uint32_t File_Index(std::string_view name);
    // likely: the index the name is tried at first.
    uint32_t Name_Index(std::string_view name, uint32_t likely);

    QString Path;
    zp::Shared_File File;
    bool Opened = false, Present_ = false;
    uint64_t Offset = 0, Line_No = 0;
    std::string Tail; // the part of a line read so far
    bool Skipping = false; // inside a line too long to take
    std::string Last_Chain;
    bool Chain_Known = true; // false after a line that could not be read
    uint32_t Last_File = No_File; // the file named by the line before
    std::vector<Ledger_File> Files_;
    Index_Of File_Of;
    std::vector<QString> Names_;
    Index_Of Name_Of;
    std::vector<const std::string *> Name_Bytes; // by index: the keys of Name_Of, which stay in place
    std::string Login_Buffer, Host_Buffer, File_Buffer; // unescaped fields, kept for their memory
    std::vector<Problem> Problems_;
};

} // namespace jr
