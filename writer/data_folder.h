// What the writer program does in the data folder: appends an answer after checking it and
// the protocol it lands in, tells whether a test of today stands, gives the tail of a
// protocol for review, and voids a test for a lecturer. Every change adds chained lines to
// the ledger (ledger.h) together with it, so that readers see any change made past it.
#pragma once

#include "config.h"
#include "prot_layout.h"
#include "request.h"

#include "zp_raw_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vt::writer {

// Who asks, as the system tells it; each ledger line names them.
struct Caller {
    std::string Login;
    std::string Host;
};

class Data_Folder {
public:
    // Without settings (the configuration could not be read, for config_problem) every
    // operation is refused with that problem, so the one asking learns why.
    Data_Folder(std::optional<config::Settings> settings, std::string config_problem, Caller caller);

    // Appends rec to name's protocol, first before it when the protocol is new.
    Answer Append(const std::string &name, const Prot_Rec &first, const Prot_Rec &rec);
    // One byte: 1 when a test of today by name in group stands (not voided), else 0.
    Answer Retest(const std::string &name, const std::string &group);
    // Whether the protocol has a first record, that record, and its last max answers.
    Answer Review_Tail(const std::string &name, uint32_t max);
    // Voids the first standing test by name in group on date; lecturers only.
    Answer Void(const std::string &name, const std::string &group, const std::string &date, const std::string &reason);

private:
    bool Open_Report(std::string &why);
    // Writes the answer (and first, into a fresh file) after the whole records of file and
    // adds their ledger lines; takes the records back when the lines cannot be added.
    Answer Write_Answer(zp::Raw_File &file, const std::string &file_name, uint64_t whole, const Prot_Rec &first,
                        const Prot_Rec &rec);

    std::optional<config::Settings> Settings_;
    std::string Config_Problem_;
    Caller Caller_;
    std::optional<zp::Folder> Report_;
};

} // namespace vt::writer
