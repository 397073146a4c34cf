// What the writer program takes from its caller: a stream of requests, read as the program
// reads its standard input, and each append's name and records checked as the writer checks
// them before it touches a file (the answer before it in the stream standing for the record
// the protocol ends with).
#include "zp_cp1251.h"
#include "file_name.h"
#include "prot_layout.h"
#include "record_check.h"
#include "request.h"
#include "wire.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <optional>
#include <variant>

namespace {

// A broken promise of the checks is a finding like a crash.
void Expect(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::string_view Today = "17.12.26";
constexpr std::string_view Yesterday = "16.12.26";

// One append as the writer judges it; last: the answer the protocol ends with, if any.
void Check_Append(const vt::writer::Append_Request &request, const vt::Prot_Rec *last)
{
    const std::string &name = request.Name;
    const vt::Prot_Rec &first = request.First;
    const vt::Prot_Rec &rec = request.Record;
    const std::optional<std::string> name_cp1251 = zp::cp1251::From_Utf8(name);
    if (!name_cp1251)
        return;
    // The file lies in the report folder, fits the file systems, and leads back to the name.
    const std::string file = vt::Safe_File_Name_Utf8(name);
    Expect(file.find('/') == std::string::npos && file.find('\\') == std::string::npos);
    Expect(file.find('\0') == std::string::npos && !file.empty() == !name.empty());
    Expect(file.size() + 4 <= 255);
    if (file.find("%7E") == std::string::npos)
        Expect(vt::Name_Of_File_Utf8(file) == name);

    if (vt::Check_Answer(rec, *name_cp1251, Today, Yesterday))
        return;
    // An answer that passes carries the name, the day and a known mode, and its fields are
    // within the module's ranges.
    Expect(vt::Short_Bytes(rec.Name, sizeof rec.Name - 1) == vt::Short_Of(*name_cp1251, sizeof rec.Name - 1));
    const std::string_view date = vt::Short_Bytes(rec.Date, sizeof rec.Date - 1);
    Expect(date == Today || (rec.No > 1 && date == Yesterday));
    const std::string_view regim = vt::Short_Bytes(rec.Regim, sizeof rec.Regim - 1);
    Expect(regim == vt::Regim_Testing_Cp1251 || regim == vt::Regim_Training_Cp1251);
    Expect(rec.Diag >= 1 && rec.Diag <= vt::Panel_Count && rec.Sch >= 1 && rec.Sch <= vt::Panel_Count);
    Expect(rec.Que >= 1 && rec.Que <= vt::Question_Count);
    vt::Check_First(first, rec);
    vt::Check_Numbering(last, rec);
    vt::Opens_Test(rec, vt::Short_Bytes(rec.Group, sizeof rec.Group - 1), Today);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vt::writer::Bytes_Source source(std::string_view(reinterpret_cast<const char *>(data), size));
    vt::writer::Request request;
    std::optional<vt::Prot_Rec> last;
    while (vt::writer::Read_Request(source, request) == vt::writer::Read_Outcome::Request) {
        if (const auto *append = std::get_if<vt::writer::Append_Request>(&request)) {
            Expect(append->Name.size() <= vt::wire::Max_Name_Bytes);
            Check_Append(*append, last ? &*last : nullptr);
            last = append->Record;
        } else if (const auto *review = std::get_if<vt::writer::Review_Request>(&request)) {
            Expect(review->Max <= vt::wire::Max_Review_Records);
        } else if (const auto *void_request = std::get_if<vt::writer::Void_Request>(&request)) {
            Expect(void_request->Reason.size() <= vt::wire::Max_Reason_Bytes);
        }
    }
    return 0;
}
