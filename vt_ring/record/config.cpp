/*
 * Reads the writer's configuration into Settings. Read_Config takes the file's bytes up to the
 * size bound and passes them to Parse_Config, which strips a byte-order mark, splits the text at
 * '\n', keeps DATA_DIR and LECTURERS_GROUP, and then requires a non-empty DATA_DIR that the
 * caller's is_full_path accepts.
 */
#include "config.h"

#include <fstream>

namespace vt::config {
namespace {

// '\n' is not a blank because lines are split on it first; '\r' is, so a Windows line end is
// trimmed away.
bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && Is_Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Is_Blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<Settings> Parse_Config(std::string_view text, bool (*is_full_path)(const std::string &), std::string &why)
{
    if (text.size() > Max_Config_Bytes) {
        why = "файл настройки длиннее " + std::to_string(Max_Config_Bytes / 1024) + " КиБ: это не файл настройки";
        return std::nullopt;
    }
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::optional<std::string> data_dir;
    Settings settings{{}, std::string(Default_Lecturers_Group)};
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // With no '\n' left, end is npos and the rest is taken whole, so a last line without '\n'
        // is still read.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
            continue;
        const std::string_view name = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        // Only a matching pair is dropped: a lone '"' (size 1) stays as the value.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A later DATA_DIR line replaces an earlier one even when empty, and then fails the check
        // below; an empty LECTURERS_GROUP keeps the earlier or default group.
        if (name == "DATA_DIR")
            data_dir = std::string(value);
        else if (name == "LECTURERS_GROUP" && !value.empty())
            settings.Lecturers_Group = value;
    }
    if (!data_dir || data_dir->empty()) {
        why = "в файле настройки не задана папка данных (строка DATA_DIR=...)";
        return std::nullopt;
    }
    if (!is_full_path(*data_dir)) {
        why = "папка данных «" + *data_dir + "» должна быть задана полным путём";
        return std::nullopt;
    }
    settings.Data_Dir = std::move(*data_dir);
    return settings;
}

std::optional<Settings> Read_Config(const std::string &path, bool (*is_full_path)(const std::string &),
                                    std::string &why)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = "не удаётся прочитать файл настройки «" + path + "»";
        return std::nullopt;
    }
    // One byte past the bound is read, so a longer file arrives at Parse_Config over the limit and
    // is refused rather than cut.
    std::string text(Max_Config_Bytes + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    // Hitting end of file before the buffer fills sets failbit, which is normal here; only bad()
    // is a read error.
    if (file.bad()) {
        why = "ошибка чтения файла настройки «" + path + "»";
        return std::nullopt;
    }
    text.resize(size_t(file.gcount()));
    auto settings = Parse_Config(text, is_full_path, why);
    if (!settings)
        why = "«" + path + "»: " + why;
    return settings;
}

} // namespace vt::config
