// The writer's request reader over bytes: every op read whole, and a stream that is cut,
// carries a text or a count past its bound, or names no op, read as broken.
#include "request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vt::writer;

namespace {

// Frames a text as two little-endian length bytes followed by its bytes, the form Read_Request
// expects.
std::string Text(const std::string &text)
{
    std::string out;
    out += char(text.size() & 0xFF);
    out += char(text.size() >> 8);
    return out + text;
}

// Takes the count's bytes from the writer's own Put_U32, so the test does not fix their byte order
// itself.
std::string U32(uint32_t v)
{
    std::string out;
    Put_U32(out, v);
    return out;
}

vt::Prot_Rec Record_Of(uint8_t fill)
{
    vt::Prot_Rec r;
    std::memset(&r, fill, sizeof r);
    return r;
}

// Gives the raw bytes of a record, so two records compare byte for byte.
std::string Bytes_Of(const vt::Prot_Rec &r) { return std::string(reinterpret_cast<const char *>(&r), sizeof r); }

// A request as one text, so that a read one and an expected one compare whole.
std::string Shown(const Request &request)
{
    // Has one overload per request kind and joins the fields with '|', so two requests of
    // different kinds never show alike.
    struct {
        std::string operator()(const Hello_Request &) const { return "H"; }
        std::string operator()(const Append_Request &r) const
        {
            return "A|" + r.Name + "|" + Bytes_Of(r.First) + "|" + Bytes_Of(r.Record);
        }
        std::string operator()(const Retest_Request &r) const { return "R|" + r.Name + "|" + r.Group; }
        std::string operator()(const Review_Request &r) const { return "T|" + r.Name + "|" + std::to_string(r.Max); }
        std::string operator()(const Void_Request &r) const
        {
            return "V|" + r.Name + "|" + r.Group + "|" + r.Date + "|" + r.Reason;
        }
    } show;
    return std::visit(show, request);
}

const std::string Name = "Иванов Иван";
const vt::Prot_Rec First = Record_Of(0x0A); // a line end: no translation may touch it
const vt::Prot_Rec Answer_Rec = Record_Of(0x1A); // the byte a text-mode stream ends at

// These two requests are reused whole and again with their last byte cut.
const std::string Good_Append = "A" + Text(Name) + Bytes_Of(First) + Bytes_Of(Answer_Rec);
const std::string Good_Void = "V" + Text(Name) + Text("ДВС-21") + Text("17.12.26") + Text("болел");

// Expected is compared only when the outcome is Request.
struct Case {
    const char *Label;
    std::string Bytes;
    Read_Outcome Outcome;
    Request Expected = Hello_Request{}; // when read
};

// The cases place the bounds: a name may be 512 bytes but not 513, and a group fails at 257. An
// eight-byte date passes and ten bytes fail, a reason fails at 1001 bytes, and a review count may
// be 1024 but not 1025. An empty stream is End, while a stream that stops inside a request is
// Broken.
std::vector<Case> Cases()
{
    using O = Read_Outcome;
    // clang-format off
    return {
        {"nothing at all",            "",                                            O::End},
        {"hello",                     "H",                                           O::Request, Hello_Request{}},
        {"append",                    Good_Append,                                   O::Request, Append_Request{Name, First, Answer_Rec}},
        {"retest",                    "R" + Text(Name) + Text("ДВС-21"),             O::Request, Retest_Request{Name, "ДВС-21"}},
        {"review tail",               "T" + Text(Name) + U32(7),                     O::Request, Review_Request{Name, 7}},
        {"void",                      Good_Void,                                     O::Request, Void_Request{Name, "ДВС-21", "17.12.26", "болел"}},
        {"empty texts are read",      "R" + Text("") + Text(""),                     O::Request, Retest_Request{}},
        {"name at its bound",         "R" + Text(std::string(512, 'x')) + Text("g"), O::Request, Retest_Request{std::string(512, 'x'), "g"}},
        {"review of the most",        "T" + Text(Name) + U32(1024),                  O::Request, Review_Request{Name, 1024}},
        {"unknown op",                "Z",                                           O::Broken},
        {"op zero",                   std::string(1, '\0'),                          O::Broken},
        {"a status byte as op",       "\x01",                                        O::Broken},
        {"name past its bound",       "R" + Text(std::string(513, 'x')) + Text("g"), O::Broken},
        {"group past its bound",      "R" + Text(Name) + Text(std::string(257, 'g')), O::Broken},
        {"date past its bound",       "V" + Text(Name) + Text("g") + Text("17.12.2026") + Text("r"), O::Broken},
        {"reason past its bound",     "V" + Text(Name) + Text("g") + Text("17.12.26") + Text(std::string(1001, 'r')), O::Broken},
        {"review past its bound",     "T" + Text(Name) + U32(1025),                  O::Broken},
        {"review of a huge count",    "T" + Text(Name) + U32(0xFFFFFFFF),            O::Broken},
        {"cut in a length",           "A\x05",                                       O::Broken},
        {"cut in a text",             "R" + Text(Name).substr(0, 5),                 O::Broken},
        {"cut before the second text", "R" + Text(Name),                             O::Broken},
        {"cut in the last record",    Good_Append.substr(0, Good_Append.size() - 1), O::Broken},
        {"cut in the count",          "T" + Text(Name) + U32(7).substr(0, 3),        O::Broken},
        {"cut in the reason",         Good_Void.substr(0, Good_Void.size() - 1),     O::Broken},
    };
    // clang-format on
}

} // namespace

TEST(Writer_Request, ReadsEveryOpAndRefusesBrokenStreams)
{
    for (const Case &c : Cases()) {
        Bytes_Source source(c.Bytes);
        // Starting from a stale Void shows any field the reader left unwritten. Left() == 0 shows
        // the reader took exactly the request's bytes.
        Request got = Void_Request{"stale", "stale", "stale", "stale"};
        EXPECT_EQ(Read_Request(source, got), c.Outcome) << c.Label;
        if (c.Outcome == Read_Outcome::Request) {
            EXPECT_EQ(Shown(got), Shown(c.Expected)) << c.Label;
            EXPECT_EQ(source.Left(), 0u) << c.Label << ": the request ends where its bytes end";
        }
    }
}

TEST(Writer_Request, ReadsRequestsInOrderUntilTheStreamEnds)
{
    // Requests sent back to back are read in order, and the stream then reads as End.
    const std::string stream = "H" + Good_Append + Good_Void + "H";
    Bytes_Source source(stream);
    std::vector<std::string> shown;
    Request request;
    while (Read_Request(source, request) == Read_Outcome::Request)
        shown.push_back(Shown(request));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1], Shown(Append_Request{Name, First, Answer_Rec}));
    EXPECT_EQ(shown[3], "H");
    EXPECT_EQ(Read_Request(source, request), Read_Outcome::End);
}

TEST(Writer_Request, AnswerIsStatusCountAndBytes)
{
    // An answer is a status byte, a four-byte little-endian count and the text. The three Cyrillic
    // letters are six UTF-8 bytes, hence the count 0x06.
    EXPECT_EQ(Answer_Bytes(Done()), std::string("\0\0\0\0\0", 5));
    EXPECT_EQ(Answer_Bytes(Refused("нет")), std::string("\x01\x06\0\0\0", 5) + "нет");
    std::string text;
    // A text of 65536 bytes is cut to 65535, the largest count two bytes hold, written as FF FF.
    Put_Text(text, std::string(0x10000, 'x'));
    EXPECT_EQ(text.size(), 2 + 0xFFFFu) << "a text longer than its count can say is cut at the largest count";
    EXPECT_EQ(text.substr(0, 2), "\xFF\xFF");
}
