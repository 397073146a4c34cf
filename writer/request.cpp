/*
 * Reads one request from a byte source into a plain value: the op byte first, then that op's
 * fields. Each text's two-byte length is checked against its wire bound before any text bytes are
 * read. Numbers are little-endian. Answers are framed the same way in reverse: status, count,
 * bytes.
 */
#include "request.h"

#include <algorithm>
#include <cstring>

namespace vt::writer {
namespace {

bool Read_U32(Byte_Source &source, uint32_t &value)
{
    uint8_t b[4];
    if (!source.Read_Exactly(b, sizeof b))
        return false;
    // Low byte first: the bytes 01 02 00 00 give 0x0201, which is 513.
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// The length is checked before the text is read, so an overlong one costs no memory.
bool Read_Text(Byte_Source &source, size_t bound, std::string &text)
{
    uint8_t size[2];
    if (!source.Read_Exactly(size, sizeof size))
        return false;
    // Low byte first, so the bytes 05 01 give a length of 261.
    const size_t n = size_t(size[0]) | size_t(size[1]) << 8;
    if (n > bound)
        return false;
    text.assign(n, '\0');
    return source.Read_Exactly(text.data(), n);
}

bool Read_Fields(Byte_Source &source, uint8_t op, Request &request)
{
    // An op value with no case here falls through to the false below, and the request counts as
    // Broken.
    switch (wire::Op(op)) {
    case wire::Op::Hello: request = Hello_Request{}; return true;
    case wire::Op::Append: {
        auto &r = request.emplace<Append_Request>();
        return Read_Text(source, wire::Max_Name_Bytes, r.Name) && source.Read_Exactly(&r.First, Prot_Rec_Size)
            && source.Read_Exactly(&r.Record, Prot_Rec_Size);
    }
    case wire::Op::Retest: {
        auto &r = request.emplace<Retest_Request>();
        return Read_Text(source, wire::Max_Name_Bytes, r.Name) && Read_Text(source, wire::Max_Group_Bytes, r.Group);
    }
    case wire::Op::Review_Tail: {
        auto &r = request.emplace<Review_Request>();
        // A Max over its bound makes the whole request Broken, even though all of its bytes were
        // read.
        return Read_Text(source, wire::Max_Name_Bytes, r.Name) && Read_U32(source, r.Max)
            && r.Max <= wire::Max_Review_Records;
    }
    case wire::Op::Void: {
        auto &r = request.emplace<Void_Request>();
        return Read_Text(source, wire::Max_Name_Bytes, r.Name) && Read_Text(source, wire::Max_Group_Bytes, r.Group)
            && Read_Text(source, wire::Max_Date_Bytes, r.Date) && Read_Text(source, wire::Max_Reason_Bytes, r.Reason);
    }
    }
    return false;
}

} // namespace

bool Bytes_Source::Read_Exactly(void *data, size_t n)
{
    // Short: the rest is spent, as a pipe's would be after the same read.
    if (n > Rest_.size()) {
        Rest_ = {};
        return false;
    }
    std::memcpy(data, Rest_.data(), n);
    Rest_.remove_prefix(n);
    return true;
}

Read_Outcome Read_Request(Byte_Source &source, Request &request)
{
    uint8_t op;
    // Only a missing op byte means End. A source that ends inside the fields makes Read_Fields
    // fail, which is Broken.
    if (!source.Read_Exactly(&op, 1))
        return Read_Outcome::End;
    return Read_Fields(source, op, request) ? Read_Outcome::Request : Read_Outcome::Broken;
}

std::string Answer_Bytes(const Answer &answer)
{
    // The status takes one byte, followed by the byte count as a U32.
    std::string out(1, char(answer.Status));
    Put_U32(out, uint32_t(answer.Bytes.size()));
    out += answer.Bytes;
    return out;
}

void Put_U32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

void Put_Text(std::string &out, std::string_view text)
{
    // A 70000-byte text is written with the length bytes FF FF and only its first 65535 bytes.
    const size_t n = std::min<size_t>(text.size(), 0xFFFF);
    out += char(n & 0xFF);
    out += char(n >> 8);
    out.append(text.substr(0, n));
}

} // namespace vt::writer
