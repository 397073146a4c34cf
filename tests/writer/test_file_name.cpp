// The protocol's file name without Qt: the names stored files already carry, and names that
// differ only in letter case on a share that ignores case.
#include "zp_cp1251.h"
#include "file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using vt::Name_Of_File_Utf8;
using vt::Safe_File_Name_Utf8;

namespace {

// How a share that ignores case compares file names: by the cp1251 letters folded.
std::string Folded(const std::string &utf8)
{
    std::string bytes = *zp::cp1251::From_Utf8(utf8);
    std::transform(bytes.begin(), bytes.end(), bytes.begin(),
                   [](char c) { return char(zp::cp1251::Fold_Case(static_cast<unsigned char>(c))); });
    return bytes;
}

} // namespace

TEST(FileNameRule, FileNamesOfTheTable)
{
    struct Case {
        std::string Name, File;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // Names in their usual case keep the files they have.
        {"Иванов Иван Иванович", "Иванов Иван Иванович"},
        {"Иванов И.И.", "Иванов И.И."},
        {"Петров П.П.", "Петров П.П."},
        {"Петров Пётр", "Петров Пётр"},
        {"Салтыков-Щедрин М.Е.", "Салтыков-Щедрин М.Е."},
        {"O'Brien John", "O'Brien John"},
        {"100% Ок", "100% Ок"},
        {"Группа 7 ", "Группа 7 "},
        {"../X", "..%2FX"},
        {"A/B\\C:D", "A%2FB%5CC%3AD"},
        {"*?\"<>|", "%2A%3F%22%3C%3E%7C"},
        {std::string("A\tB\nC\x7F\x01\xC2\x9B", 9), "A%09B%0AC%7F%01%9B"},
        {std::string("A\0B", 3), "A%00B"},
        {"A%2Fb", "A%252Fb"},
        {"Nul.Txt", "%4Eul.Txt"},
        {"Com1 ", "%43om1 "},
                {"Com0", "Com0"},
        {".", "."},
        {"", ""},
        // The rest get the case mask, one bit a letter.
        {"ИВАНОВ", "ИВАНОВ%5EFC"},
        {"иванов", "иванов%5E00"},
        {"ИваНов", "ИваНов%5E90"},
        {"a_b", "a_b%5E0"},
        {"CON", "%43ON%5EE"},
        {"LPT9", "%4CPT9%5EE"},
        {"nul.txt", "%6Eul.txt%5E00"},
        {"a%zz", "a%zz%5E0"},
        {"Ёжиков ёж", "Ёжиков ёж%5E80"},
        // Only cp1251 letters have case here: the dotless i ends a word.
        {"Conın$", "%43onın$%5E8"},
    };
    // clang-format on
    for (const Case &c : cases) {
        EXPECT_EQ(Safe_File_Name_Utf8(c.Name), c.File) << c.Name;
        EXPECT_EQ(Name_Of_File_Utf8(c.File), c.Name) << c.Name;
    }
}

TEST(FileNameRule, NamesDifferingInCaseDifferIgnoringCase)
{
    const std::vector<std::string> names = {
        "Иванов Иван",
        "иванов иван",
        "ИВАНОВ ИВАН",
        "Иванов иван",
        "иванов Иван",
        "ИВанов Иван",
        "Ёлкин",
        "ёлкин",
        "ЁЛКИН",
        "Ivanov",
        "ivanov",
        "IVANOV",
        "Con",
        "CON",
        "con",
        "Ђорђе",
        "ђорђе",
        "Іван",
        "іван",
        "A/b",
        "a/b",
        "A/B",
        // Long names lose their mask to the digest, which tells them apart.
        std::string(200, 'x') + "Ж",
        std::string(200, 'X') + "Ж",
        std::string(200, 'x') + "ж",
    };
    std::set<std::string> folded;
    for (const std::string &n : names) {
        const std::string file = Safe_File_Name_Utf8(n);
        EXPECT_LE(file.size() + 4, 255u) << n;
        EXPECT_TRUE(folded.insert(Folded(file)).second) << n << " shares a file ignoring case: " << file;
    }
}

TEST(FileNameRule, LongNamesKeepTheirStartAndADigest)
{
    const std::string start(250, 'X');
    const std::string file = Safe_File_Name_Utf8(start + "abc");
    EXPECT_EQ(file.size(), 251u);
    EXPECT_EQ(file.substr(0, 216), start.substr(0, 216));
    EXPECT_NE(file.find("%7E"), std::string::npos);
    EXPECT_EQ(Name_Of_File_Utf8(file), file.substr(0, file.find("%7E")) + "…");
    // Never half an escape before the digest.
    EXPECT_EQ(Safe_File_Name_Utf8(std::string(214, 'X') + "/////").find("%7E"), 214u);
    EXPECT_EQ(Safe_File_Name_Utf8(std::string(213, 'X') + "/////").find("%7E"), 216u);
    // The longest name in usual case that fits keeps its file name.
    std::string longest = "Ж";
    for (int i = 0; i < 124; ++i)
        longest += "ж";
    longest += "x";
    EXPECT_EQ(Safe_File_Name_Utf8(longest), longest);
}

TEST(Cp1251, ConversionAndCase)
{
    EXPECT_EQ(*zp::cp1251::From_Utf8("Тестирование"), "\xD2\xE5\xF1\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5");
    EXPECT_EQ(zp::cp1251::To_Utf8("\xD2\xF0\xE5\xED\xE8\xF0\xEE\xE2\xEA\xE0"), "Тренировка");
    EXPECT_EQ(*zp::cp1251::From_Utf8("a€😀ß"), "a\x88??");
    EXPECT_EQ(zp::cp1251::To_Utf8("\x98"), "\xEF\xBF\xBD");
    for (const char *bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xD0", "\x80"})
        EXPECT_FALSE(zp::cp1251::From_Utf8(bad)) << "not UTF-8";
    EXPECT_EQ(zp::cp1251::Fold_Case(0xC0), 0xE0); // А а
    EXPECT_EQ(zp::cp1251::Fold_Case(0xA8), 0xB8); // Ё ё
    EXPECT_EQ(zp::cp1251::Fold_Case(0xB2), 0xB3); // І і
    EXPECT_EQ(zp::cp1251::Fold_Case('Q'), 'q');
    EXPECT_EQ(zp::cp1251::Fold_Case(0xE0), 0xE0);
    EXPECT_EQ(zp::cp1251::Fold_Case('%'), '%');
    // Every byte round-trips through UTF-8 but the undefined one.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        if (b != 0x98) {
            EXPECT_EQ(*zp::cp1251::From_Utf8(zp::cp1251::To_Utf8(one)), one) << b;
        }
    }
}
