// What the writer program takes of a request to append an answer: the student's name and
// the records, checked as the writer checks them before it touches a file. The input is an
// append request's fields as the stream carries them (a u16 byte count and the name, record
// 0, the answer), then the record the protocol ends with. The writer reads its requests
// straight from its standard input, so its stream decoding itself is not reached from here.
#include "cp1251.h"
#include "file_name.h"
#include "prot_layout.h"
#include "record_check.h"
#include "wire.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A broken promise of the checks is a finding like a crash.
void Expect(bool holds)
{
    if (!holds)
        std::abort();
}

class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : Data(data), Left(size) {}
    bool Take(void *out, size_t n)
    {
        if (n > Left)
            return false;
        std::memcpy(out, Data, n);
        Data += n;
        Left -= n;
        return true;
    }

private:
    const uint8_t *Data;
    size_t Left;
};

constexpr std::string_view Today = "17.12.26";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in(data, size);
    uint8_t count[2];
    if (!in.Take(count, 2))
        return 0;
    const size_t n = size_t(count[0]) | size_t(count[1]) << 8;
    if (n > vt::wire::Max_Name_Bytes)
        return 0;
    std::string name(n, '\0');
    vt::Prot_Rec first{}, rec{}, last{};
    if (!in.Take(name.data(), n) || !in.Take(&first, sizeof first) || !in.Take(&rec, sizeof rec))
        return 0;
    const bool has_last = in.Take(&last, sizeof last);

    const std::optional<std::string> name_cp1251 = vt::cp1251::From_Utf8(name);
    if (!name_cp1251)
        return 0;
    // The file lies in the report folder, fits the file systems, and leads back to the name.
    const std::string file = vt::Safe_File_Name_Utf8(name);
    Expect(file.find('/') == std::string::npos && file.find('\\') == std::string::npos);
    Expect(file.find('\0') == std::string::npos && !file.empty() == !name.empty());
    Expect(file.size() + 4 <= 255);
    if (file.find("%7E") == std::string::npos)
        Expect(vt::Name_Of_File_Utf8(file) == name);

    if (vt::Check_Answer(rec, *name_cp1251, Today))
        return 0;
    // An answer that passes carries the name, the day and a known mode, and its fields are
    // within the module's ranges.
    Expect(vt::Short_Bytes(rec.Name, sizeof rec.Name - 1) == vt::Short_Of(*name_cp1251, sizeof rec.Name - 1));
    Expect(vt::Short_Bytes(rec.Date, sizeof rec.Date - 1) == Today);
    const std::string_view regim = vt::Short_Bytes(rec.Regim, sizeof rec.Regim - 1);
    Expect(regim == vt::Regim_Testing_Cp1251 || regim == vt::Regim_Training_Cp1251);
    Expect(rec.Diag >= 1 && rec.Diag <= vt::Panel_Count && rec.Sch >= 1 && rec.Sch <= vt::Panel_Count);
    Expect(rec.Que >= 1 && rec.Que <= vt::Question_Count);
    vt::Check_First(first, rec);
    vt::Check_Numbering(has_last ? &last : nullptr, rec);
    vt::Opens_Test(rec, vt::Short_Bytes(rec.Group, sizeof rec.Group - 1), Today);
    return 0;
}
