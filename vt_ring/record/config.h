// The writer's configuration: the file the package installs as /etc/zarent/zarent.conf, read
// as the start command reads it. One setting a line, NAME=value; blanks around the name, the
// '=' and the value, lines starting with '#' and blank lines are ignored; the last line of a
// name wins; a pair of double quotes around the value is dropped; a UTF-8 byte-order mark
// at the start and '\r' at line ends (a file saved on Windows) are taken. Nothing in it is
// ever run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vt::config {

// A configuration is a few lines: a longer file is not one.
inline constexpr size_t Max_Config_Bytes = 64 * 1024;
inline constexpr std::string_view Default_Lecturers_Group = "zarent-lecturers";

struct Settings {
    std::string Data_Dir; // DATA_DIR: the data folder, a full path
    std::string Lecturers_Group; // LECTURERS_GROUP: who may void tests
};

// The settings of text; nullopt with why (Russian) when DATA_DIR is missing, empty or not
// a full path (is_full_path judges that for the system), or the text is too long.
std::optional<Settings> Parse_Config(std::string_view text, bool (*is_full_path)(const std::string &),
                                     std::string &why);
// The same for the file at path, read with the bound above.
std::optional<Settings> Read_Config(const std::string &path, bool (*is_full_path)(const std::string &),
                                    std::string &why);

} // namespace vt::config
