// The writer program's side of wire.h: one request read from its stream into a plain value,
// every bound of wire.h checked before a byte of a text is kept, and an answer made into the
// bytes that go back. Nothing here touches a file or the system: the program feeds it its
// standard input, a test or a fuzz target feeds it bytes from memory.
#pragma once

#include "prot_layout.h"
#include "wire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vt::writer {

// Where requests come from.
class Byte_Source {
public:
    virtual ~Byte_Source() = default;
    // Reads exactly n bytes into data; false when the source ends first or fails.
    virtual bool Read_Exactly(void *data, size_t n) = 0;
};

// Bytes in memory, handed out in order.
class Bytes_Source : public Byte_Source {
public:
    explicit Bytes_Source(std::string_view bytes) : Rest_(bytes) {}
    bool Read_Exactly(void *data, size_t n) override;
    size_t Left() const { return Rest_.size(); }

private:
    std::string_view Rest_;
};

// The requests, one plain value each, with the fields their op carries.
struct Hello_Request {};
struct Append_Request {
    std::string Name;
    Prot_Rec First{}; // record 0 of a new file
    Prot_Rec Record{};
};
struct Retest_Request {
    std::string Name;
    std::string Group;
};
struct Review_Request {
    std::string Name;
    uint32_t Max = 0; // at most wire::Max_Review_Records
};
struct Void_Request {
    std::string Name;
    std::string Group;
    std::string Date;
    std::string Reason;
};
using Request = std::variant<Hello_Request, Append_Request, Retest_Request, Review_Request, Void_Request>;

enum class Read_Outcome {
    Request, // request holds the next request
    End, // the source ended where a request would start: the caller is done
    Broken, // cut, a text or a count past its bound, or an unknown op: nothing after it is read
};

Read_Outcome Read_Request(Byte_Source &source, Request &request);

struct Answer {
    wire::Status Status = wire::Status::Done;
    std::string Bytes; // the op's result, or the reason in Russian UTF-8
};

inline Answer Done(std::string bytes = {}) { return {wire::Status::Done, std::move(bytes)}; }
inline Answer Refused(std::string reason) { return {wire::Status::Refused, std::move(reason)}; }

// The answer as it goes on the stream: status, byte count, bytes.
std::string Answer_Bytes(const Answer &answer);

// The parts of an op's result.
void Put_U32(std::string &out, uint32_t value);
// A text of at most 0xFFFF bytes; a longer one is cut there (the host and login the system
// gives are far shorter).
void Put_Text(std::string &out, std::string_view text);

} // namespace vt::writer
