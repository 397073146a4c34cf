// Zarent_Writer: the one program that writes the protocols of the data folder. Students have
// no write access to "Report"; the module and the journal ask this program (wire.h), which
// derives every file itself, checks every record, appends and flushes it, and adds chained
// lines to the ledger (ledger.h) so that readers see any change made past it.
#include "config.h"
#include "data_folder.h"
#include "request.h"

#include "zp_std_streams.h"
#include "zp_system.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <variant>

namespace {

using namespace vt::writer;

class Std_In : public Byte_Source {
public:
    bool Read_Exactly(void *data, size_t n) override { return zp::Read_Std_In(data, n); }
};

bool Send(const Answer &answer)
{
    const std::string bytes = Answer_Bytes(answer);
    return zp::Write_Std_Out(bytes.data(), bytes.size());
}

Answer Hello(const Caller &caller)
{
    std::string out = zp::Today_Short_Date();
    Put_Text(out, caller.Login);
    Put_Text(out, caller.Host);
    return Done(out);
}

// Calls for std::visit: one overload an alternative.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

Answer Serve(Data_Folder &folder, const Caller &caller, const Request &request)
{
    return std::visit(Overloaded{
                          [&](const Hello_Request &) { return Hello(caller); },
                          [&](const Append_Request &r) { return folder.Append(r.Name, r.First, r.Record); },
                          [&](const Retest_Request &r) { return folder.Retest(r.Name, r.Group); },
                          [&](const Review_Request &r) { return folder.Review_Tail(r.Name, r.Max); },
                          [&](const Void_Request &r) { return folder.Void(r.Name, r.Group, r.Date, r.Reason); },
                      },
                      request);
}

// The configuration to read: the built-in one, or with --config another one, which only a
// program with no rights beyond its caller's accepts (misleading it then gains nothing).
// Nullptr after the usage was told.
const char *Config_Path(int argc, char **argv)
{
    if (argc == 1)
        return ZARENT_WRITER_CONFIG;
    if (argc == 3 && std::strcmp(argv[1], "--config") == 0) {
        if (zp::Runs_Unprivileged())
            return argv[2];
        std::fputs("Zarent_Writer: ключ --config не принимается, когда программа запущена с правами "
                   "группы данных.\n",
                   stderr);
        return nullptr;
    }
    std::fputs("Zarent_Writer: запуск без аргументов (или --config ФАЙЛ при запуске без особых прав).\n", stderr);
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    zp::Start_Untrusting();
    zp::Use_Binary_Std_Streams();
    const char *config_path = Config_Path(argc, argv);
    if (!config_path)
        return 2;
    std::string why;
    auto settings = vt::config::Read_Config(config_path, zp::Is_Full_Path, why);
    const Caller caller{zp::Caller_Login(), zp::Host_Name()};
    Data_Folder folder(std::move(settings), why, caller);
    Std_In in;
    for (Request request;;) {
        switch (Read_Request(in, request)) {
        case Read_Outcome::End: return 0;
        case Read_Outcome::Broken:
            Send(Refused("Запрос к программе записи искажён; программа записи остановлена."));
            return 1;
        case Read_Outcome::Request: break;
        }
        try {
            if (!Send(Serve(folder, caller, request)))
                return 1;
        } catch (const std::exception &e) {
            Send(Refused(std::string("Сбой программы записи: ") + e.what()));
            return 1;
        }
    }
}
