// The writer's configuration reader: any bytes as the configuration file's content.
#include "config.h"

#include "zp_system.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string why;
    const std::optional<vt::config::Settings> settings = vt::config::Parse_Config(text, zp::Is_Full_Path, why);
    if (!settings) {
        Expect(!why.empty());
        return 0;
    }
    // A data folder is always a full path of one line, and someone may void tests.
    Expect(zp::Is_Full_Path(settings->Data_Dir));
    Expect(settings->Data_Dir.find('\n') == std::string::npos);
    Expect(!settings->Lecturers_Group.empty());
    return 0;
}
