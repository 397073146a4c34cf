// The ledger's reader: any bytes as the ledger file, read a line at a time as the readers do.
// A line's chain field is the hash of the rest, which a mutated line seldom keeps; each line
// is read once as it is and once with its chain made to fit, so that the fields behind the
// hash are reached too.
#include "ledger.h"

#include "zp_sha256.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A broken promise of the reader is a finding like a crash.
void Expect(bool holds)
{
    if (!holds)
        std::abort();
}

void Read_Line(std::string_view line)
{
    std::string why;
    const std::optional<vt::ledger::Entry> entry = vt::ledger::Parse_Line(line, &why);
    if (!entry) {
        Expect(!why.empty());
        return;
    }
    // The reader takes only what the writer writes: one spelling of each line.
    Expect(vt::ledger::Format_Line(*entry) == line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        Read_Line(line);
        const size_t last_tab = line.rfind('\t');
        if (last_tab != std::string_view::npos) {
            const std::string_view hashed = line.substr(0, last_tab);
            Read_Line(std::string(hashed) + '\t' + zp::Sha256_Hex(hashed));
        }
    }
    return 0;
}
