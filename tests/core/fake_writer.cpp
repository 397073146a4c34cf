// A stand-in for the writer program that misbehaves on purpose, so that the client's
// handling of a writer that refuses, dies, hangs or answers nonsense is tested. It reads the
// requests of wire.h and answers as FAKE_WRITER_MODE says:
//   good      Hello "17.12.26" with the login "a b" of its arguments joined by blanks,
//             Append done, Retest 1, Review_Tail one first record and max answers
//   refuse    every request refused with "Отказано: проверка"
//   hang      reads a request and never answers
//   die       exits with code 3 after reading a request
//   nonsense  answers with status 7
//   huge      answers with a byte count past the largest answer
//   twice     answers Hello twice
//   short     answers Hello with its date cut to 5 bytes
//   linger    answers as good, but stays when its input ends
// and adds a line with its process id to FAKE_WRITER_PID, when set.
#include "prot_layout.h"
#include "wire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

bool Read_Exactly(void *data, size_t n) { return std::fread(data, 1, n, stdin) == n; }

bool Skip_Text()
{
    unsigned char size[2];
    if (!Read_Exactly(size, 2))
        return false;
    std::string text(size_t(size[0] | size[1] << 8), '\0');
    return Read_Exactly(text.data(), text.size());
}

void Put_U32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i)));
}

void Put_Text(std::string &out, const std::string &text)
{
    out.push_back(char(text.size() & 0xFF));
    out.push_back(char(text.size() >> 8));
    out += text;
}

// copies: 2 sends a second answer nobody asked for in the same write, so that it is there
// as soon as the first is.
void Answer(uint8_t status, const std::string &body, int copies = 1)
{
    std::string one(1, char(status));
    Put_U32(one, uint32_t(body.size()));
    one += body;
    std::string out;
    for (int i = 0; i < copies; ++i)
        out += one;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const char *mode_env = std::getenv("FAKE_WRITER_MODE");
    const std::string mode = mode_env ? mode_env : "good";
    if (const char *pid_file = std::getenv("FAKE_WRITER_PID")) {
        if (FILE *f = std::fopen(pid_file, "a")) {
            std::fprintf(f, "%ld\n", long(getpid()));
            std::fclose(f);
        }
    }
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? " " : "") + std::string(argv[i]);

    unsigned char op;
    while (Read_Exactly(&op, 1)) {
        std::string body;
        uint32_t max = 0;
        char records[2 * vt::Prot_Rec_Size];
        switch (vt::wire::Op(op)) {
        case vt::wire::Op::Hello: break;
        case vt::wire::Op::Append:
            if (!Skip_Text() || !Read_Exactly(records, sizeof records))
                return 2;
            break;
        case vt::wire::Op::Retest:
            if (!Skip_Text() || !Skip_Text())
                return 2;
            break;
        case vt::wire::Op::Review_Tail: {
            unsigned char le[4];
            if (!Skip_Text() || !Read_Exactly(le, 4))
                return 2;
            max = uint32_t(le[0] | le[1] << 8 | le[2] << 16 | uint32_t(le[3]) << 24);
            break;
        }
        case vt::wire::Op::Void:
            for (int i = 0; i < 4; ++i)
                if (!Skip_Text())
                    return 2;
            break;
        default: return 2;
        }
        if (mode == "hang")
            std::this_thread::sleep_for(std::chrono::hours(1));
        if (mode == "die")
            return 3;
        if (mode == "nonsense") {
            Answer(7, "");
            continue;
        }
        if (mode == "huge") {
            std::string out(1, '\0');
            Put_U32(out, uint32_t(vt::wire::Max_Answer_Bytes + 1));
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
            continue;
        }
        if (mode == "refuse") {
            Answer(1, "Отказано: проверка");
            continue;
        }
        switch (vt::wire::Op(op)) {
        case vt::wire::Op::Hello:
            body = mode == "short" ? "17.12" : "17.12.26";
            Put_Text(body, args);
            Put_Text(body, "host");
            break;
        case vt::wire::Op::Retest: body = "\x01"; break;
        case vt::wire::Op::Review_Tail:
            body.push_back('\x01');
            body.append(vt::Prot_Rec_Size, '\x07');
            Put_U32(body, max);
            for (uint32_t n = 0; n < max; ++n)
                body.append(vt::Prot_Rec_Size, char(n));
            break;
        default: break;
        }
        Answer(0, body, mode == "twice" ? 2 : 1);
    }
    if (mode == "linger")
        std::this_thread::sleep_for(std::chrono::hours(1));
    return 0;
}
