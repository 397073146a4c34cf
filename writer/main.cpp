// Zarent_Writer: the one program that writes the protocols of the data folder. Students have
// no write access to "Report"; the module and the journal ask this program (wire.h), which
// derives every file itself, checks every record, appends and flushes it, and adds chained
// lines to the ledger (ledger.h) so that readers see any change made past it.
#include "config.h"
#include "cp1251.h"
#include "file_name.h"
#include "ledger.h"
#include "prot_layout.h"
#include "record_check.h"
#include "wire.h"

#include "zp_raw_file.h"
#include "zp_sha256.h"
#include "zp_system.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using vt::Prot_Rec;
using vt::Prot_Rec_Size;
using Lock = zp::Raw_File::Lock;

constexpr const char *Report_Folder = "Report";
constexpr size_t Block_Records = 1024;

// ---- The stream -------------------------------------------------------------------------

bool Read_Exactly(void *data, size_t n)
{
    auto *p = static_cast<char *>(data);
    while (n > 0) {
        const ssize_t got = ::read(0, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool Write_All(const void *data, size_t n)
{
    const auto *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t put = ::write(1, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

void Put_U32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void Put_Text(std::string &out, const std::string &text)
{
    const size_t n = std::min<size_t>(text.size(), 0xFFFF);
    out += char(n & 0xFF);
    out += char(n >> 8);
    out.append(text, 0, n);
}

struct Reply {
    vt::wire::Status Status = vt::wire::Status::Done;
    std::string Bytes;
};

Reply Done(std::string bytes = {}) { return {vt::wire::Status::Done, std::move(bytes)}; }
Reply Refused(std::string reason) { return {vt::wire::Status::Refused, std::move(reason)}; }

bool Send(const Reply &reply)
{
    std::string out;
    out += char(reply.Status);
    Put_U32(out, uint32_t(reply.Bytes.size()));
    out += reply.Bytes;
    return Write_All(out.data(), out.size());
}

// A request's text: nullopt when the stream ends early or the text passes its bound.
std::optional<std::string> Read_Text(size_t bound)
{
    uint8_t size[2];
    if (!Read_Exactly(size, 2))
        return std::nullopt;
    const size_t n = size_t(size[0]) | size_t(size[1]) << 8;
    if (n > bound)
        return std::nullopt;
    std::string text(n, '\0');
    if (!Read_Exactly(text.data(), n))
        return std::nullopt;
    return text;
}

std::string Trimmed(const std::string &text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// ---- The writer -------------------------------------------------------------------------

class Writer {
public:
    Writer(std::optional<vt::config::Settings> settings, std::string config_problem)
        : Settings_(std::move(settings)), Config_Problem_(std::move(config_problem)), Login_(zp::Caller_Login()),
          Host_(zp::Host_Name())
    {
    }

    Reply Hello() const
    {
        std::string out = zp::Today_Short_Date();
        Put_Text(out, Login_);
        Put_Text(out, Host_);
        return Done(out);
    }
    Reply Append(const std::string &name, const Prot_Rec &first, const Prot_Rec &rec);
    Reply Retest(const std::string &name, const std::string &group);
    Reply Review_Tail(const std::string &name, uint32_t max);
    Reply Void(const std::string &name, const std::string &group, const std::string &date, const std::string &reason);

private:
    struct Protocol {
        std::string Name_Cp1251;
        std::string File; // "<safe name>.pkd"
    };
    std::optional<Protocol> Protocol_Of(const std::string &name, std::string &why) const;
    bool Open_Report(std::string &why);
    // Every whole record of an opened protocol, bounded by the largest protocol.
    bool Read_Records(zp::Raw_File &file, const std::string &shown, std::vector<Prot_Rec> &records,
                      std::string &why) const;
    // Of the runs that start at places of file, those voided by a ledger line written after
    // the line of the place's record.
    bool Voided(const std::string &file, const std::vector<uint64_t> &places, std::set<uint64_t> &voided,
                std::string &why);
    // Appends entries (their Prev filled in) to the ledger; false with why set.
    bool Append_Ledger(std::vector<vt::ledger::Entry> entries, std::string &why);
    vt::ledger::Entry Entry_Of(vt::ledger::Kind kind, const std::string &file, uint64_t record,
                               std::string detail) const
    {
        vt::ledger::Entry e;
        e.What = kind;
        e.Time = zp::Now_Utc();
        e.Login = Login_;
        e.Host = Host_;
        e.File = file;
        e.Record = record;
        e.Detail = std::move(detail);
        return e;
    }

    std::optional<vt::config::Settings> Settings_;
    std::string Config_Problem_;
    std::string Login_;
    std::string Host_;
    std::optional<zp::Folder> Report_;
};

std::string Write_Failed(const std::string &file, const std::string &why)
{
    return "Ошибка записи протокола Report/" + file + ": " + why;
}

std::string Read_Failed(const std::string &file, const std::string &why)
{
    return "Ошибка чтения протокола Report/" + file + ": " + why;
}

std::optional<Writer::Protocol> Writer::Protocol_Of(const std::string &name, std::string &why) const
{
    auto cp1251 = vt::cp1251::From_Utf8(name);
    if (!cp1251) {
        why = "Имя студента не в кодировке UTF-8.";
        return std::nullopt;
    }
    if (Trimmed(name).empty()) {
        why = "Имя студента пусто.";
        return std::nullopt;
    }
    return Protocol{std::move(*cp1251), vt::Safe_File_Name_Utf8(name) + ".pkd"};
}

bool Writer::Open_Report(std::string &why)
{
    if (!Settings_) {
        why = "Ошибка настройки программы записи: " + Config_Problem_ + ". Обратитесь к администратору.";
        return false;
    }
    if (Report_)
        return true;
    zp::Folder data;
    if (!data.Open(Settings_->Data_Dir, why)) {
        why = "Папка данных «" + Settings_->Data_Dir + "» недоступна: " + why + ". Обратитесь к администратору.";
        return false;
    }
    zp::Folder report;
    if (!report.Open_Inside(data, Report_Folder, why)) {
        why = "Папка протоколов «" + Settings_->Data_Dir + "/Report» недоступна: " + why
            + ". Обратитесь к администратору.";
        return false;
    }
    Report_.emplace(std::move(report));
    return true;
}

bool Writer::Read_Records(zp::Raw_File &file, const std::string &shown, std::vector<Prot_Rec> &records,
                          std::string &why) const
{
    const uint64_t size = file.Opened_Size();
    if (size > vt::Max_Protocol_Size) {
        why = Read_Failed(shown, "файл больше любого протокола");
        return false;
    }
    records.resize(size_t(size / Prot_Rec_Size));
    const auto got = file.Read_At(records.data(), records.size() * Prot_Rec_Size, 0);
    if (!got) {
        why = Read_Failed(shown, file.Error());
        return false;
    }
    records.resize(*got / Prot_Rec_Size);
    return true;
}

bool Writer::Voided(const std::string &file, const std::vector<uint64_t> &places, std::set<uint64_t> &voided,
                    std::string &why)
{
    std::set<uint64_t> open(places.begin(), places.end());
    zp::Raw_File ledger;
    if (!ledger.Open(*Report_, std::string(vt::ledger::File_Name), false, Lock::Shared)) {
        if (ledger.Missing())
            return true;
        why = "Ошибка чтения журнала записей: " + ledger.Error();
        return false;
    }
    // From the end back: a void line is newer than the line of the record it voids, and a
    // record rewritten at the same place has a newer line than the voids of what was there.
    uint64_t end = ledger.Opened_Size();
    std::string carry;
    std::vector<char> block(64 * 1024);
    while (!open.empty() && (end > 0 || !carry.empty())) {
        const size_t n = size_t(std::min<uint64_t>(end, block.size()));
        const auto got = ledger.Read_At(block.data(), n, end - n);
        if (!got || *got != n) {
            why = "Ошибка чтения журнала записей: " + (got ? std::string("файл укоротился") : ledger.Error());
            return false;
        }
        end -= n;
        std::string text(block.data(), n);
        text += carry;
        size_t stop = text.size();
        for (;;) {
            const size_t nl = stop == 0 ? std::string::npos : text.rfind('\n', stop - 1);
            if (nl == std::string::npos && end > 0)
                break;
            const size_t start = nl == std::string::npos ? 0 : nl + 1;
            if (const auto entry = vt::ledger::Parse_Line(std::string_view(text).substr(start, stop - start));
                entry && entry->File == file && open.count(entry->Record)) {
                if (entry->What == vt::ledger::Kind::Void)
                    voided.insert(entry->Record);
                else
                    open.erase(entry->Record);
            }
            if (nl == std::string::npos) {
                stop = 0;
                break;
            }
            stop = nl;
        }
        carry = text.substr(0, stop);
        // A piece longer than any line is no line: nothing in it counts.
        if (carry.size() > vt::ledger::Max_Line_Bytes)
            carry.clear();
        if (end == 0 && stop == 0)
            break;
    }
    return true;
}

bool Writer::Append_Ledger(std::vector<vt::ledger::Entry> entries, std::string &why)
{
    zp::Raw_File ledger;
    if (!ledger.Open(*Report_, std::string(vt::ledger::File_Name), true, Lock::Exclusive)) {
        why = "Ошибка записи журнала записей: " + ledger.Error();
        return false;
    }
    const uint64_t size = ledger.Opened_Size();
    const size_t n = size_t(std::min<uint64_t>(size, vt::ledger::Max_Line_Bytes));
    std::string tail(n, '\0');
    const auto got = ledger.Read_At(tail.data(), n, size - n);
    if (!got || *got != n) {
        why = "Ошибка чтения журнала записей: " + (got ? std::string("файл укоротился") : ledger.Error());
        return false;
    }
    // The chain goes on from the last line. A last line that does not parse (changed, or
    // cut by a crash) is not mended: the journal shows it, and the next line chains to the
    // SHA-256 of its bytes as they stand, so nothing can be put before it unseen. A piece
    // without its line end is ended first, so the new line stands on its own.
    std::string out;
    std::string prev(vt::ledger::First_Prev);
    if (!tail.empty()) {
        const bool ended = tail.back() == '\n';
        if (!ended)
            out += '\n';
        const std::string_view body = std::string_view(tail).substr(0, tail.size() - (ended ? 1 : 0));
        const size_t nl = body.rfind('\n');
        const std::string_view last = nl == std::string_view::npos ? body : body.substr(nl + 1);
        const auto entry = vt::ledger::Parse_Line(last);
        prev = entry ? entry->Chain : zp::Sha256_Hex(last);
    }
    for (vt::ledger::Entry &e : entries) {
        e.Prev = prev;
        const std::string line = vt::ledger::Format_Line(e);
        if (line.size() + 1 > vt::ledger::Max_Line_Bytes) {
            why = "Строка журнала записей получилась бы длиннее допустимого (слишком длинная причина или имя).";
            return false;
        }
        prev = line.substr(line.size() - vt::ledger::Hash_Hex_Size);
        out += line;
        out += '\n';
    }
    if (!ledger.Write_Flushed(out.data(), out.size(), size)) {
        why = "Ошибка записи журнала записей: " + ledger.Error();
        return false;
    }
    return true;
}

Reply Writer::Append(const std::string &name, const Prot_Rec &first, const Prot_Rec &rec)
{
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    if (!protocol)
        return Refused(why);
    const std::string today = zp::Today_Short_Date();
    if (const auto problem = vt::Check_Answer(rec, protocol->Name_Cp1251, today))
        return Refused("Ответ не записан: " + *problem + ".");
    if (!Open_Report(why))
        return Refused(why);

    zp::Raw_File file;
    if (!file.Open(*Report_, protocol->File, true, Lock::Exclusive))
        return Refused(Write_Failed(protocol->File, file.Error()));
    const uint64_t whole = file.Opened_Size() / Prot_Rec_Size;
    const bool fresh = whole == 0;
    if (whole + (fresh ? 2 : 1) > vt::Max_Protocol_Records)
        return Refused(Write_Failed(protocol->File, "протокол достиг наибольшей длины"));
    std::optional<Prot_Rec> last;
    if (whole >= 2) {
        Prot_Rec r;
        const auto got = file.Read_At(&r, Prot_Rec_Size, (whole - 1) * Prot_Rec_Size);
        if (!got || *got != Prot_Rec_Size)
            return Refused(Read_Failed(protocol->File, got ? "файл укоротился" : file.Error()));
        last = r;
    }
    if (fresh) {
        if (const auto problem = vt::Check_First(first, rec))
            return Refused("Ответ не записан: " + *problem + ".");
    }
    if (const auto problem = vt::Check_Numbering(last ? &*last : nullptr, rec))
        return Refused("Ответ не записан: " + *problem + ".");

    // One test a day: a test's first answer is refused while an earlier test of the day by
    // this name and group stands.
    const std::string group(vt::Short_Bytes(rec.Group, sizeof rec.Group - 1));
    if (vt::Opens_Test(rec, group, today) && !fresh) {
        std::vector<Prot_Rec> records;
        if (!Read_Records(file, protocol->File, records, why))
            return Refused(why);
        std::vector<uint64_t> places;
        for (uint64_t i = 1; i < records.size(); ++i)
            if (vt::Opens_Test(records[i], group, today))
                places.push_back(i);
        std::set<uint64_t> voided;
        if (!places.empty() && !Voided(protocol->File, places, voided, why))
            return Refused(why);
        if (voided.size() < places.size())
            return Refused("Сегодня тест этой группы уже пройден. Повторный тест в тот же день возможен, "
                           "только если преподаватель отменит прежний.");
    }

    // A cut tail (a write that failed midway on another computer) is overwritten.
    const uint64_t at = fresh ? 0 : whole * Prot_Rec_Size;
    const std::array<Prot_Rec, 2> both{first, rec};
    const bool written =
        fresh ? file.Write_Flushed(both.data(), 2 * Prot_Rec_Size, 0) : file.Write_Flushed(&rec, Prot_Rec_Size, at);
    if (!written)
        return Refused(Write_Failed(protocol->File, file.Error()));

    std::vector<vt::ledger::Entry> entries;
    if (fresh)
        entries.push_back(Entry_Of(vt::ledger::Kind::Append, protocol->File, 0, vt::ledger::Record_Hash(&first)));
    entries.push_back(Entry_Of(vt::ledger::Kind::Append, protocol->File, at / Prot_Rec_Size + (fresh ? 1 : 0),
                               vt::ledger::Record_Hash(&rec)));
    if (!Append_Ledger(std::move(entries), why)) {
        // A record without its ledger line would read as planted: it is taken back, and the
        // answer is not recorded.
        file.Cut_To(at);
        return Refused("Ответ не записан: " + why);
    }
    return Done();
}

Reply Writer::Retest(const std::string &name, const std::string &group)
{
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    const auto group_cp1251 = vt::cp1251::From_Utf8(group);
    if (!protocol)
        return Refused(why);
    if (!group_cp1251)
        return Refused("Название группы не в кодировке UTF-8.");
    if (!Open_Report(why))
        return Refused(why);
    zp::Raw_File file;
    if (!file.Open(*Report_, protocol->File, false, Lock::Shared)) {
        if (file.Missing())
            return Done(std::string(1, '\0'));
        return Refused(Read_Failed(protocol->File, file.Error()));
    }
    std::vector<Prot_Rec> records;
    if (!Read_Records(file, protocol->File, records, why))
        return Refused(why);
    file.Close();
    const std::string today = zp::Today_Short_Date();
    std::vector<uint64_t> places;
    for (uint64_t i = 1; i < records.size(); ++i)
        if (vt::Opens_Test(records[i], *group_cp1251, today))
            places.push_back(i);
    std::set<uint64_t> voided;
    if (!places.empty() && !Voided(protocol->File, places, voided, why))
        return Refused(why);
    return Done(std::string(1, voided.size() < places.size() ? '\1' : '\0'));
}

Reply Writer::Review_Tail(const std::string &name, uint32_t max)
{
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    if (!protocol)
        return Refused(why);
    if (!Open_Report(why))
        return Refused(why);
    std::string out;
    zp::Raw_File file;
    if (!file.Open(*Report_, protocol->File, false, Lock::Shared)) {
        if (!file.Missing())
            return Refused(Read_Failed(protocol->File, file.Error()));
        out += '\0';
        Put_U32(out, 0);
        return Done(out);
    }
    const uint64_t size = file.Opened_Size();
    if (size % Prot_Rec_Size != 0)
        return Refused(Read_Failed(
            protocol->File, "последняя запись неполная (длина файла " + std::to_string(size) + " байт не кратна 256)"));
    const uint64_t records = size / Prot_Rec_Size;
    if (records == 0) {
        out += '\0';
        Put_U32(out, 0);
        return Done(out);
    }
    const size_t answers = size_t(std::min<uint64_t>(records - 1, max));
    std::string first(Prot_Rec_Size, '\0');
    std::string tail(answers * Prot_Rec_Size, '\0');
    const auto got_first = file.Read_At(first.data(), first.size(), 0);
    const auto got_tail = file.Read_At(tail.data(), tail.size(), (records - answers) * Prot_Rec_Size);
    if (!got_first || !got_tail)
        return Refused(Read_Failed(protocol->File, file.Error()));
    if (*got_first != first.size() || *got_tail != tail.size())
        return Refused(Read_Failed(protocol->File, "файл укоротился во время чтения"));
    out += '\1';
    out += first;
    Put_U32(out, uint32_t(answers));
    out += tail;
    return Done(out);
}

Reply Writer::Void(const std::string &name, const std::string &group, const std::string &date,
                   const std::string &reason)
{
    if (!Settings_ || !zp::Caller_In_Group(Settings_->Lecturers_Group))
        return Refused("Отменять тесты может только преподаватель (участник группы «"
                       + (Settings_ ? Settings_->Lecturers_Group : std::string(vt::config::Default_Lecturers_Group))
                       + "»).");
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    const auto group_cp1251 = vt::cp1251::From_Utf8(group);
    if (!protocol)
        return Refused(why);
    if (!group_cp1251)
        return Refused("Название группы не в кодировке UTF-8.");
    if (Trimmed(reason).empty())
        return Refused("Укажите причину отмены теста.");
    if (!vt::cp1251::Decode_Utf8(reason))
        return Refused("Причина отмены не в кодировке UTF-8.");
    if (!Open_Report(why))
        return Refused(why);
    zp::Raw_File file;
    if (!file.Open(*Report_, protocol->File, false, Lock::Shared)) {
        if (file.Missing())
            return Refused("Протокола студента «" + name + "» нет.");
        return Refused(Read_Failed(protocol->File, file.Error()));
    }
    std::vector<Prot_Rec> records;
    if (!Read_Records(file, protocol->File, records, why))
        return Refused(why);
    std::vector<uint64_t> places;
    for (uint64_t i = 1; i < records.size(); ++i)
        if (vt::Opens_Test(records[i], *group_cp1251, date))
            places.push_back(i);
    std::set<uint64_t> voided;
    if (!places.empty() && !Voided(protocol->File, places, voided, why))
        return Refused(why);
    const auto run = std::find_if(places.begin(), places.end(), [&](uint64_t p) { return !voided.count(p); });
    if (run == places.end())
        return Refused("Неотменённого теста студента «" + name + "» группы «" + group + "» за " + date + " нет.");
    // The protocol stays locked while the line is added: no answer lands in between.
    if (!Append_Ledger({Entry_Of(vt::ledger::Kind::Void, protocol->File, *run, Trimmed(reason))}, why))
        return Refused("Тест не отменён: " + why);
    return Done();
}

// ---- Serving ----------------------------------------------------------------------------

// One request from the stream and its reply; false when the stream cannot be trusted on.
bool Serve_One(Writer &writer, uint8_t op)
{
    using vt::wire::Op;
    const auto broken = [] {
        Send(Refused("Запрос к программе записи искажён; программа записи остановлена."));
        return false;
    };
    switch (Op(op)) {
    case Op::Hello: return Send(writer.Hello());
    case Op::Append: {
        const auto name = Read_Text(vt::wire::Max_Name_Bytes);
        Prot_Rec first, rec;
        if (!name || !Read_Exactly(&first, Prot_Rec_Size) || !Read_Exactly(&rec, Prot_Rec_Size))
            return broken();
        return Send(writer.Append(*name, first, rec));
    }
    case Op::Retest: {
        const auto name = Read_Text(vt::wire::Max_Name_Bytes);
        const auto group = name ? Read_Text(vt::wire::Max_Group_Bytes) : std::nullopt;
        if (!group)
            return broken();
        return Send(writer.Retest(*name, *group));
    }
    case Op::Review_Tail: {
        const auto name = Read_Text(vt::wire::Max_Name_Bytes);
        uint8_t max[4];
        if (!name || !Read_Exactly(max, 4))
            return broken();
        const uint32_t n = uint32_t(max[0]) | uint32_t(max[1]) << 8 | uint32_t(max[2]) << 16 | uint32_t(max[3]) << 24;
        if (n > vt::wire::Max_Review_Records)
            return broken();
        return Send(writer.Review_Tail(*name, n));
    }
    case Op::Void: {
        const auto name = Read_Text(vt::wire::Max_Name_Bytes);
        const auto group = name ? Read_Text(vt::wire::Max_Group_Bytes) : std::nullopt;
        const auto date = group ? Read_Text(vt::wire::Max_Date_Bytes) : std::nullopt;
        const auto reason = date ? Read_Text(vt::wire::Max_Reason_Bytes) : std::nullopt;
        if (!reason)
            return broken();
        return Send(writer.Void(*name, *group, *date, *reason));
    }
    }
    return broken();
}

} // namespace

int main(int argc, char **argv)
{
    zp::Start_Untrusting();
    std::string config_path = ZARENT_WRITER_CONFIG;
    if (argc == 3 && std::strcmp(argv[1], "--config") == 0) {
        // Only a program with no rights beyond its caller's may be pointed at another
        // configuration: misleading it then gains nothing.
        if (!zp::Runs_Unprivileged()) {
            std::fputs("Zarent_Writer: ключ --config не принимается, когда программа запущена с правами "
                       "группы данных.\n",
                       stderr);
            return 2;
        }
        config_path = argv[2];
    } else if (argc != 1) {
        std::fputs("Zarent_Writer: запуск без аргументов (или --config ФАЙЛ при запуске без особых прав).\n", stderr);
        return 2;
    }
    std::string why;
    auto settings = vt::config::Read_Config(config_path, zp::Is_Full_Path, why);
    Writer writer(std::move(settings), why);
    for (;;) {
        uint8_t op;
        if (!Read_Exactly(&op, 1))
            return 0;
        try {
            if (!Serve_One(writer, op))
                return 1;
        } catch (const std::exception &e) {
            Send(Refused(std::string("Сбой программы записи: ") + e.what()));
            return 1;
        }
    }
}
