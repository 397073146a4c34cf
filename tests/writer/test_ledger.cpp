// The ledger's line: what the writer writes, the journal reads back, and nothing else.
#include "ledger.h"
#include "prot_layout.h"
#include "zp_sha256.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vt::ledger;

namespace {

// Sample gives an Append a Detail of 64 lowercase hex characters, the form an append's detail must
// have, and gives a Void free text. Prev starts at First_Prev, the link a ledger's first line
// carries.
Entry Sample(Kind kind = Kind::Append)
{
    Entry e;
    e.What = kind;
    e.Time = "2026-12-17T13:05:02Z";
    e.Login = "ivanov";
    e.Host = "lab-3";
    e.File = "Иванов Иван Иванович.pkd";
    e.Record = 17;
    e.Detail = kind == Kind::Append ? std::string(64, 'a') : "пересдача по болезни";
    e.Prev = std::string(First_Prev);
    return e;
}

} // namespace

TEST(Sha256, KnownDigests)
{
    EXPECT_EQ(zp::Sha256_Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(zp::Sha256_Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A formatted line must not hold a raw newline, even with a newline in the Void detail. '%' is
// written as %25, a tab as %09, and control bytes and 0x7F as uppercase %XX. The tab is left free
// to separate the fields.
TEST(Ledger, RoundTripOfBothKindsWithEscapes)
{
    for (const Kind kind : {Kind::Append, Kind::Void}) {
        Entry e = Sample(kind);
        e.Login = "a%b\tc";
        e.Host = std::string("h\x01\x7F", 3);
        if (kind == Kind::Void)
            e.Detail = "причина\nс переводом\tи %41";
        const std::string line = Format_Line(e);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_NE(line.find("a%25b%09c"), std::string::npos) << line;
        EXPECT_NE(line.find("h%01%7F"), std::string::npos) << line;
        std::string why;
        const auto back = Parse_Line(line, &why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(back->What, kind);
        EXPECT_EQ(back->Time, e.Time);
        EXPECT_EQ(back->Login, e.Login);
        EXPECT_EQ(back->Host, e.Host);
        EXPECT_EQ(back->File, e.File);
        EXPECT_EQ(back->Record, e.Record);
        EXPECT_EQ(back->Detail, e.Detail);
        EXPECT_EQ(back->Prev, e.Prev);
        // The chain is the SHA-256 hex of everything before the last tab. Cutting 65 bytes removes
        // the 64 chain characters and their tab, so the chain covers every other field, Prev
        // included.
        EXPECT_EQ(back->Chain, zp::Sha256_Hex(line.substr(0, line.size() - 65)));
        EXPECT_EQ(line.substr(line.size() - 64), back->Chain);
    }
}

// The second line's Prev is the first line's Chain. Prev is part of the hashed text, so the second
// chain depends on the whole first line.
TEST(Ledger, ChainLinksLines)
{
    Entry first = Sample();
    const auto one = Parse_Line(Format_Line(first));
    ASSERT_TRUE(one);
    Entry second = Sample();
    second.Record = 18;
    second.Prev = one->Chain;
    const auto two = Parse_Line(Format_Line(second));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Prev, one->Chain);
    EXPECT_NE(two->Chain, one->Chain);
}

// Record_Hash digests all 256 bytes of a Prot_Rec. A record zeroed by memset therefore hashes the
// same as 256 zero bytes.
TEST(Ledger, RecordHashIsTheDigestOfTheWholeRecord)
{
    vt::Prot_Rec rec;
    std::memset(&rec, 0, sizeof rec);
    const std::string zero = Record_Hash(&rec);
    EXPECT_EQ(zero, zp::Sha256_Hex(std::string(256, '\0')));
    rec.Reserved2[123] = 1; // the last byte counts too
    EXPECT_NE(Record_Hash(&rec), zero);
}

// Each bad line must be refused, and `why` must be filled with a reason.
TEST(Ledger, RefusesMalformedAndTamperedLines)
{
    const std::string good = Format_Line(Sample());
    ASSERT_TRUE(Parse_Line(good));
    // with_field splits the good line on tabs into its nine fields: 0 kind, 1 time, 2 login, 3
    // host, 4 file, 5 record, 6 detail, 7 prev and 8 chain. It replaces one field and joins them
    // again. It then recomputes the chain over the new text, except when the chain itself is the
    // field replaced.
    auto with_field = [&](size_t index, const std::string &value) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t tab = good.find('\t', start);
            parts.push_back(good.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        parts[index] = value;
        std::string line;
        for (size_t i = 0; i < parts.size(); ++i)
            line += (i ? "\t" : "") + parts[i];
        // Rechained, so that only the field itself is at fault.
        if (index != 8)
            line = line.substr(0, line.rfind('\t') + 1) + zp::Sha256_Hex(line.substr(0, line.rfind('\t')));
        return line;
    };
    struct Case {
        const char *what;
        std::string line;
    };
    // One byte of the host is changed and the old chain is kept, so the stored chain no longer
    // matches the text.
    std::string tampered = good;
    tampered[good.find("lab-3")] = 'L';
    // 18446744073709551616 is 2^64, one past the largest uint64. "%41" escapes a byte that needs
    // no escape, so a printable byte may only appear as itself. The overlong case stays correctly
    // chained and fails on length alone.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"a field missing", good.substr(0, good.rfind('\t'))},
        {"a field too many", good + "\tx"},
        {"text changed without rechaining", tampered},
        {"unknown kind", with_field(0, "X")},
        {"time not in form", with_field(1, "2026-12-17 13:05:02")},
        {"raw control byte", with_field(2, "iv\x01")},
        {"lowercase escape", with_field(2, "a%2fb")},
        {"escape of a plain byte", with_field(2, "%41")},
        {"escape cut at the end", with_field(3, "host%0")},
        {"empty file", with_field(4, "")},
        {"record not a number", with_field(5, "1x")},
        {"record with leading zero", with_field(5, "017")},
        {"record beyond 64 bits", with_field(5, "18446744073709551616")},
        {"append detail not a hash", with_field(6, "abc")},
        {"uppercase hash", with_field(6, std::string(64, 'A'))},
        {"prev short", with_field(7, std::string(63, '0'))},
        {"chain wrong", with_field(8, std::string(64, '0'))},
        {"overlong", with_field(3, std::string(Max_Line_Bytes, 'h'))},
        // Past the first eight bytes, where a field is checked a word at a time.
        {"raw 0x7F deep in a field", with_field(2, "student-number-\x7F-x")},
        {"raw control byte deep in a field", with_field(3, "lab-computer-12\x1F")},
        {"broken escape deep in a field", with_field(4, "Иванов Иван%2.pkd")},
        {"escape of a plain byte deep in a field", with_field(2, "student-numbers%41")},
        {"hash with a letter past f", with_field(6, std::string(40, 'a') + 'g' + std::string(23, 'a'))},
        {"hash with a byte above ASCII", with_field(6, std::string(63, 'a') + '\xE1')},
    };
    for (const Case &c : cases) {
        std::string why;
        EXPECT_FALSE(Parse_Line(c.line, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // 2^64 − 1, the largest uint64, is accepted, while one more is refused above.
    EXPECT_TRUE(Parse_Line(with_field(5, "18446744073709551615"))) << "the largest record number";
    // UTF-8 Cyrillic bytes lie above 0x7F and pass unescaped, and %25 decodes back to '%'.
    const auto cyrillic = Parse_Line(with_field(2, "Студентов%25Студент"));
    ASSERT_TRUE(cyrillic) << "bytes above ASCII are plain";
    EXPECT_EQ(cyrillic->Login, "Студентов%Студент");
}
