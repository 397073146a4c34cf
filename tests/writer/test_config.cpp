// The writer's configuration, read as the start command reads the same file.
#include "config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parse_Config and Read_Config take this as their full-path test: a path counts only if it starts
// with '/', so "data" and "" are refused.
bool Posix_Full(const std::string &path) { return !path.empty() && path[0] == '/'; }

} // namespace

TEST(Config, TableOfFiles)
{
    struct Case {
        const char *What;
        std::string Text;
        std::string Data_Dir; // empty: refused
        // Expected when the text sets no LECTURERS_GROUP.
        std::string Group = "zarent-lecturers";
    };
    // In "too long", the valid first line plus Max_Config_Bytes of '#' makes the text exceed the
    // limit, so the whole file is refused.
    const std::vector<Case> cases = {
        {"plain", "DATA_DIR=/var/lib/zarent\n", "/var/lib/zarent"},
        {"comments and blanks", "# DATA_DIR=/no\n\n  DATA_DIR = /srv/лаб 1  \n", "/srv/лаб 1"},
        {"last wins", "DATA_DIR=/a\nDATA_DIR=/b\n", "/b"},
        {"quotes dropped", "DATA_DIR=\"/srv/with space\"\n", "/srv/with space"},
        {"one quote kept", "DATA_DIR=/srv/\"x\n", "/srv/\"x"},
        {"byte-order mark and CRLF",
         "\xEF\xBB\xBF"
         "DATA_DIR=/srv/z\r\nLECTURERS_GROUP=kafedra\r\n",
         "/srv/z", "kafedra"},
        {"no line end", "LECTURERS_GROUP=\"teachers\"\nDATA_DIR=/x", "/x", "teachers"},
        {"relative", "DATA_DIR=data\n", ""},
        {"empty", "DATA_DIR=\n", ""},
        {"empty quotes", "DATA_DIR=\"\"\n", ""},
        {"last empty wins", "DATA_DIR=/a\nDATA_DIR=\n", ""},
        {"missing", "# nothing\n", ""},
        {"too long", "DATA_DIR=/a\n" + std::string(vt::config::Max_Config_Bytes, '#'), ""},
    };
    for (const Case &c : cases) {
        std::string why;
        const auto settings = vt::config::Parse_Config(c.Text, Posix_Full, why);
        // An expected empty Data_Dir means refusal: no settings, and a reason left in why.
        if (c.Data_Dir.empty()) {
            EXPECT_FALSE(settings) << c.What;
            EXPECT_FALSE(why.empty()) << c.What;
            continue;
        }
        // ASSERT rather than EXPECT, so settings is never dereferenced when parsing failed; the
        // reason is printed.
        ASSERT_TRUE(settings) << c.What << ": " << why;
        EXPECT_EQ(settings->Data_Dir, c.Data_Dir) << c.What;
        EXPECT_EQ(settings->Lecturers_Group, c.Group) << c.What;
    }
}

TEST(Config, MissingFileIsSaid)
{
    std::string why;
    EXPECT_FALSE(vt::config::Read_Config("/nonexistent/zarent.conf", Posix_Full, why));
    // The reason must name the path that could not be read.
    EXPECT_NE(why.find("/nonexistent/zarent.conf"), std::string::npos);
}
