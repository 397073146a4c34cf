#include "data_folder.h"

#include "zp_cp1251.h"
#include "file_name.h"
#include "ledger.h"
#include "record_check.h"

#include "zp_sha256.h"
#include "zp_system.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace vt::writer {
namespace {

using Lock = zp::Raw_File::Lock;

constexpr const char *Report_Folder = "Report";

std::string Trimmed(const std::string &text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

std::string Write_Failed(const std::string &file, const std::string &why)
{
    return "Ошибка записи протокола Report/" + file + ": " + why;
}

std::string Read_Failed(const std::string &file, const std::string &why)
{
    return "Ошибка чтения протокола Report/" + file + ": " + why;
}

std::string Not_Written(const std::string &problem) { return "Ответ не записан: " + problem + "."; }

struct Protocol {
    std::string Name_Cp1251;
    std::string File; // "<safe name>.pkd"
};

std::optional<Protocol> Protocol_Of(const std::string &name, std::string &why)
{
    auto cp1251 = zp::cp1251::From_Utf8(name);
    if (!cp1251) {
        why = "Имя студента не в кодировке UTF-8.";
        return std::nullopt;
    }
    if (Trimmed(name).empty()) {
        why = "Имя студента пусто.";
        return std::nullopt;
    }
    return Protocol{std::move(*cp1251), Safe_File_Name_Utf8(name) + ".pkd"};
}

// Every whole record of an opened protocol, bounded by the largest protocol.
bool Read_Records(zp::Raw_File &file, const std::string &file_name, std::vector<Prot_Rec> &records, std::string &why)
{
    const uint64_t size = file.Opened_Size();
    if (size > Max_Protocol_Size) {
        why = Read_Failed(file_name, "файл больше любого протокола");
        return false;
    }
    records.resize(size_t(size / Prot_Rec_Size));
    const auto got = file.Read_At(records.data(), records.size() * Prot_Rec_Size, 0);
    if (!got) {
        why = Read_Failed(file_name, file.Error());
        return false;
    }
    records.resize(*got / Prot_Rec_Size);
    return true;
}

// Of the runs that start at places of file, those voided by a ledger line written after the
// line of the place's record. No ledger yet: nothing voided.
bool Voided(const zp::Folder &report, const std::string &file, const std::vector<uint64_t> &places,
            std::set<uint64_t> &voided, std::string &why)
{
    std::set<uint64_t> open(places.begin(), places.end());
    zp::Raw_File ledger;
    if (!ledger.Open(report, std::string(ledger::File_Name), false, Lock::Shared)) {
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
            if (const auto entry = ledger::Parse_Line(std::string_view(text).substr(start, stop - start));
                entry && entry->File == file && open.count(entry->Record)) {
                if (entry->What == ledger::Kind::Void)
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
        if (carry.size() > ledger::Max_Line_Bytes)
            carry.clear();
        if (end == 0 && stop == 0)
            break;
    }
    return true;
}

// The places of the tests of group_cp1251 on date in records that no lecturer voided, first
// first.
bool Standing_Tests(const zp::Folder &report, const std::string &file, const std::vector<Prot_Rec> &records,
                    std::string_view group_cp1251, std::string_view date, std::vector<uint64_t> &standing,
                    std::string &why)
{
    std::vector<uint64_t> places;
    for (uint64_t i = 1; i < records.size(); ++i)
        if (Opens_Test(records[i], group_cp1251, date))
            places.push_back(i);
    std::set<uint64_t> voided;
    if (!places.empty() && !Voided(report, file, places, voided, why))
        return false;
    standing.clear();
    std::copy_if(places.begin(), places.end(), std::back_inserter(standing),
                 [&](uint64_t p) { return !voided.count(p); });
    return true;
}

// Appends entries (their Prev filled in) to the ledger; false with why set, the ledger as it
// was. A protocol written but not yet flushed (along) is flushed at the same time as the
// ledger, from a second thread, so that the file system commits both together rather than
// one after the other; the caller cuts it back when this fails.
bool Append_Ledger(const zp::Folder &report, std::vector<ledger::Entry> entries, std::string &why,
                   zp::Raw_File *along = nullptr, const std::string &along_file = {})
{
    zp::Raw_File ledger;
    if (!ledger.Open(report, std::string(ledger::File_Name), true, Lock::Exclusive)) {
        why = "Ошибка записи журнала записей: " + ledger.Error();
        return false;
    }
    const uint64_t size = ledger.Opened_Size();
    const size_t n = size_t(std::min<uint64_t>(size, ledger::Max_Line_Bytes));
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
    std::string prev(ledger::First_Prev);
    if (!tail.empty()) {
        const bool ended = tail.back() == '\n';
        if (!ended)
            out += '\n';
        const std::string_view body = std::string_view(tail).substr(0, tail.size() - (ended ? 1 : 0));
        const size_t nl = body.rfind('\n');
        const std::string_view last = nl == std::string_view::npos ? body : body.substr(nl + 1);
        const auto entry = ledger::Parse_Line(last);
        prev = entry ? entry->Chain : zp::Sha256_Hex(last);
    }
    for (ledger::Entry &e : entries) {
        e.Prev = prev;
        const std::string line = ledger::Format_Line(e);
        if (line.size() + 1 > ledger::Max_Line_Bytes) {
            why = "Строка журнала записей получилась бы длиннее допустимого (слишком длинная причина или имя).";
            return false;
        }
        prev = line.substr(line.size() - ledger::Hash_Hex_Size);
        out += line;
        out += '\n';
    }
    if (!ledger.Write_At(out.data(), out.size(), size)) {
        why = "Ошибка записи журнала записей: " + ledger.Error();
        ledger.Cut_To(size);
        return false;
    }
    bool along_flushed = true;
    std::thread flush_along;
    if (along)
        flush_along = std::thread([&] { along_flushed = along->Flush(); });
    const bool flushed = ledger.Flush();
    if (flush_along.joinable())
        flush_along.join();
    if (flushed && along_flushed)
        return true;
    why =
        !along_flushed ? Write_Failed(along_file, along->Error()) : "Ошибка записи журнала записей: " + ledger.Error();
    ledger.Cut_To(size);
    return false;
}

ledger::Entry Entry_Of(const Caller &caller, ledger::Kind kind, const std::string &file, uint64_t record,
                       std::string detail)
{
    ledger::Entry e;
    e.What = kind;
    e.Time = zp::Now_Utc();
    e.Login = caller.Login;
    e.Host = caller.Host;
    e.File = file;
    e.Record = record;
    e.Detail = std::move(detail);
    return e;
}

// Whether rec may follow the whole records of file (first before it when there are none):
// nullopt when it may, else the refusal.
std::optional<std::string> Check_Place(zp::Raw_File &file, const std::string &file_name, uint64_t whole,
                                       const Prot_Rec &first, const Prot_Rec &rec)
{
    if (whole == 0) {
        if (const auto problem = Check_First(first, rec))
            return Not_Written(*problem);
    }
    std::optional<Prot_Rec> last;
    if (whole >= 2) {
        Prot_Rec r;
        const auto got = file.Read_At(&r, Prot_Rec_Size, (whole - 1) * Prot_Rec_Size);
        if (!got || *got != Prot_Rec_Size)
            return Read_Failed(file_name, got ? "файл укоротился" : file.Error());
        last = r;
    }
    if (const auto problem = Check_Numbering(last ? &*last : nullptr, rec))
        return Not_Written(*problem);
    return std::nullopt;
}

} // namespace

Data_Folder::Data_Folder(std::optional<config::Settings> settings, std::string config_problem, Caller caller)
    : Settings_(std::move(settings)), Config_Problem_(std::move(config_problem)), Caller_(std::move(caller))
{
}

bool Data_Folder::Open_Report(std::string &why)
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

Answer Data_Folder::Append(const std::string &name, const Prot_Rec &first, const Prot_Rec &rec)
{
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    if (!protocol)
        return Refused(why);
    const std::string today = zp::Today_Short_Date();
    if (const auto problem = Check_Answer(rec, protocol->Name_Cp1251, today, zp::Short_Date_Days_Ago(1)))
        return Refused(Not_Written(*problem));
    if (!Open_Report(why))
        return Refused(why);

    zp::Raw_File file;
    if (!file.Open(*Report_, protocol->File, true, Lock::Exclusive))
        return Refused(Write_Failed(protocol->File, file.Error()));
    const uint64_t whole = file.Opened_Size() / Prot_Rec_Size;
    const bool fresh = whole == 0;
    if (whole + (fresh ? 2 : 1) > Max_Protocol_Records)
        return Refused(Write_Failed(protocol->File, "протокол достиг наибольшей длины"));
    if (const auto refusal = Check_Place(file, protocol->File, whole, first, rec))
        return Refused(*refusal);

    // One test a day: a test's first answer is refused while an earlier test of the day by
    // this name and group stands.
    const std::string group(Short_Bytes(rec.Group, sizeof rec.Group - 1));
    if (Opens_Test(rec, group, today) && !fresh) {
        std::vector<Prot_Rec> records;
        std::vector<uint64_t> standing;
        if (!Read_Records(file, protocol->File, records, why)
            || !Standing_Tests(*Report_, protocol->File, records, group, today, standing, why))
            return Refused(why);
        if (!standing.empty())
            return Refused("Сегодня тест этой группы уже пройден. Повторный тест в тот же день возможен, "
                           "только если преподаватель отменит прежний.");
    }
    return Write_Answer(file, protocol->File, whole, first, rec);
}

Answer Data_Folder::Write_Answer(zp::Raw_File &file, const std::string &file_name, uint64_t whole,
                                 const Prot_Rec &first, const Prot_Rec &rec)
{
    // A cut tail (a write that failed midway on another computer) is overwritten.
    const bool fresh = whole == 0;
    const uint64_t at = whole * Prot_Rec_Size;
    const std::array<Prot_Rec, 2> both{first, rec};
    const bool written =
        fresh ? file.Write_At(both.data(), 2 * Prot_Rec_Size, 0) : file.Write_At(&rec, Prot_Rec_Size, at);
    if (!written) {
        const std::string error = file.Error();
        file.Cut_To(at);
        return Refused(Write_Failed(file_name, error));
    }

    std::vector<ledger::Entry> entries;
    if (fresh)
        entries.push_back(Entry_Of(Caller_, ledger::Kind::Append, file_name, 0, ledger::Record_Hash(&first)));
    entries.push_back(
        Entry_Of(Caller_, ledger::Kind::Append, file_name, whole + (fresh ? 1 : 0), ledger::Record_Hash(&rec)));
    std::string why;
    if (!Append_Ledger(*Report_, std::move(entries), why, &file, file_name)) {
        // A record without its ledger line would read as planted, a line without its record
        // as removed: both are taken back, and the answer is not recorded.
        file.Cut_To(at);
        return Refused("Ответ не записан: " + why);
    }
    return Done();
}

Answer Data_Folder::Retest(const std::string &name, const std::string &group)
{
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    const auto group_cp1251 = zp::cp1251::From_Utf8(group);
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
    std::vector<uint64_t> standing;
    if (!Standing_Tests(*Report_, protocol->File, records, *group_cp1251, zp::Today_Short_Date(), standing, why))
        return Refused(why);
    return Done(std::string(1, standing.empty() ? '\0' : '\1'));
}

Answer Data_Folder::Review_Tail(const std::string &name, uint32_t max)
{
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    if (!protocol)
        return Refused(why);
    if (!Open_Report(why))
        return Refused(why);
    std::string nothing(1, '\0');
    Put_U32(nothing, 0);
    zp::Raw_File file;
    if (!file.Open(*Report_, protocol->File, false, Lock::Shared)) {
        if (!file.Missing())
            return Refused(Read_Failed(protocol->File, file.Error()));
        return Done(nothing);
    }
    const uint64_t size = file.Opened_Size();
    if (size % Prot_Rec_Size != 0)
        return Refused(Read_Failed(
            protocol->File, "последняя запись неполная (длина файла " + std::to_string(size) + " байт не кратна 256)"));
    const uint64_t records = size / Prot_Rec_Size;
    if (records == 0)
        return Done(nothing);
    const size_t answers = size_t(std::min<uint64_t>(records - 1, max));
    std::string first(Prot_Rec_Size, '\0');
    std::string tail(answers * Prot_Rec_Size, '\0');
    const auto got_first = file.Read_At(first.data(), first.size(), 0);
    const auto got_tail = file.Read_At(tail.data(), tail.size(), (records - answers) * Prot_Rec_Size);
    if (!got_first || !got_tail)
        return Refused(Read_Failed(protocol->File, file.Error()));
    if (*got_first != first.size() || *got_tail != tail.size())
        return Refused(Read_Failed(protocol->File, "файл укоротился во время чтения"));
    std::string out(1, '\1');
    out += first;
    Put_U32(out, uint32_t(answers));
    out += tail;
    return Done(out);
}

Answer Data_Folder::Void(const std::string &name, const std::string &group, const std::string &date,
                         const std::string &reason)
{
    if (!Settings_ || !zp::Caller_In_Group(Settings_->Lecturers_Group))
        return Refused("Отменять тесты может только преподаватель (участник группы «"
                       + (Settings_ ? Settings_->Lecturers_Group : std::string(config::Default_Lecturers_Group))
                       + "»).");
    std::string why;
    const auto protocol = Protocol_Of(name, why);
    const auto group_cp1251 = zp::cp1251::From_Utf8(group);
    if (!protocol)
        return Refused(why);
    if (!group_cp1251)
        return Refused("Название группы не в кодировке UTF-8.");
    if (Trimmed(reason).empty())
        return Refused("Укажите причину отмены теста.");
    if (!zp::cp1251::Decode_Utf8(reason))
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
    std::vector<uint64_t> standing;
    if (!Read_Records(file, protocol->File, records, why)
        || !Standing_Tests(*Report_, protocol->File, records, *group_cp1251, date, standing, why))
        return Refused(why);
    if (standing.empty())
        return Refused("Неотменённого теста студента «" + name + "» группы «" + group + "» за " + date + " нет.");
    // The protocol stays locked while the line is added: no answer lands in between.
    if (!Append_Ledger(*Report_,
                       {Entry_Of(Caller_, ledger::Kind::Void, protocol->File, standing.front(), Trimmed(reason))}, why))
        return Refused("Тест не отменён: " + why);
    return Done();
}

} // namespace vt::writer
