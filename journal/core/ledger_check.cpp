/*
 * Reads a folder's ledger in blocks of 64 KiB, splits it into lines and checks that each line
 * continues the hash chain of the line before. Offset, Tail, Skipping, Line_No and the chain state
 * persist between calls, so a later Read_More resumes after the bytes already read. A line split
 * across blocks or across calls is joined in Tail. Each good record line stores a hash, login and
 * host under the Ledger_File of its file name, and broken lines and chain breaks mark the files
 * around them Suspect. Compare checks a protocol's records against those stored hashes.
 */
#include "ledger_check.h"

#include "ledger.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace jr {
namespace {

// The ledger grows with every answer of every student: it is read in blocks, never whole.
constexpr size_t Block_Bytes = 1 << 16;

const QString Ledger_Name = QString::fromLatin1(vt::ledger::File_Name.data(), qsizetype(vt::ledger::File_Name.size()));

QString Text(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

} // namespace

// Only builds the path; nothing is opened until Read_More.
Ledger::Ledger(const QString &folder) : Path(QDir(folder).filePath(Ledger_Name)) {}

void Ledger::Read_More()
{
    if (!Opened) {
        // The open is tried once. After a failure the problem is recorded, and later calls return
        // at the Present_ check.
        Opened = true;
        // Anyone may place a file in a shared folder: the ledger is taken only as a plain
        // file, never through a link.
        if (!File.Open(Path, zp::Shared_File::Access::Read, zp::Shared_File::Lock::None)) {
            Problems_.push_back({Ledger_Name,
                                 File.Missing() ? QStringLiteral("журнала учёта нет: ни один протокол не подтверждён")
                                                : QStringLiteral("журнал учёта не прочитан (%1): ни один протокол не "
                                                                 "подтверждён")
                                                      .arg(File.Error()),
                                 true});
            return;
        }
        Present_ = true;
    }
    if (!Present_)
        return;
    std::vector<char> block(Block_Bytes);
    for (;;) {
        // Reading at the saved Offset means each call sees only the bytes appended since the last
        // one.
        const std::optional<size_t> got = File.Read_At(block.data(), block.size(), Offset);
        if (!got) {
            Problems_.push_back(
                {Ledger_Name, QStringLiteral("ошибка чтения журнала учёта: %1").arg(File.Error()), true});
            return;
        }
        Offset += *got;
        std::string_view rest(block.data(), *got);
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const std::string_view piece = rest.substr(0, end);
            // When Tail, this piece and its newline exceed Max_Line_Bytes, the line is counted and
            // reported once and Tail is dropped. Bytes are then discarded up to the next newline.
            if (!Skipping && Tail.size() + piece.size() + 1 > vt::ledger::Max_Line_Bytes) {
                ++Line_No;
                Bad_Line(QStringLiteral("строка длиннее %1 байт").arg(vt::ledger::Max_Line_Bytes));
                Skipping = true;
                Tail.clear();
            }
            // With no newline left, the partial line waits in Tail for the next block or the next
            // call.
            if (end == std::string_view::npos) {
                if (!Skipping)
                    Tail.append(piece);
                break;
            }
            // The newline that ends a skipped line only ends the skipping, because the line was
            // already counted.
            if (Skipping)
                Skipping = false;
            else if (Tail.empty()) {
                ++Line_No;
                Take_Line(piece);
            } else {
                Tail.append(piece);
                ++Line_No;
                Take_Line(Tail);
                Tail.clear();
            }
            rest.remove_prefix(end + 1);
        }
        // A short read is the end of the file for now. A full block may have more behind it, so
        // the loop reads again.
        if (*got < block.size())
            return;
    }
}

void Ledger::Bad_Line(const QString &reason)
{
    Problems_.push_back({Ledger_Name, QStringLiteral("строка %1: %2").arg(Line_No).arg(reason), true});
    Chain_Known = false;
    // The file of the line before may be the one a change was hidden behind.
    if (Last_File != No_File)
        Files_[Last_File].Suspect = QStringLiteral("строка %1 журнала учёта испорчена").arg(Line_No);
    // Clearing Last_File keeps a second bad line in a row from blaming a file again.
    Last_File = No_File;
}

void Ledger::Take_Line(std::string_view line)
{
    std::string why;
    const std::optional<vt::ledger::Line_Fields> entry = vt::ledger::Split_Line(line, &why);
    if (!entry) {
        Bad_Line(QString::fromStdString(why));
        return;
    }
    const uint32_t file = File_Index(vt::ledger::Unescaped(entry->File, File_Buffer));
    const bool first = Line_No == 1;
    const std::string_view expected = first ? vt::ledger::First_Prev : std::string_view(Last_Chain);
    if ((first || Chain_Known) && entry->Prev != expected) {
        // A line removed, inserted or moved, or one rewritten with its own chain made anew:
        // neither this line nor the one before can be trusted.
        Problems_.push_back(
            {Ledger_Name,
             QStringLiteral("строка %1: цепочка нарушена (строка удалена, вставлена, переставлена или изменена)")
                 .arg(Line_No),
             true});
        const QString suspect = QStringLiteral("цепочка журнала учёта нарушена у строки %1").arg(Line_No);
        if (Last_File != No_File)
            Files_[Last_File].Suspect = suspect;
        Files_[file].Suspect = suspect;
    }
    // The chain moves on even after a break, so one removed line is reported once and not at every
    // line after it.
    Last_Chain = entry->Chain;
    Chain_Known = true;
    Last_File = file;

    Ledger_File &f = Files_[file];
    // A void line records which record was voided, by whom and when. It adds no hash and does not
    // count as a record.
    if (entry->What == vt::ledger::Kind::Void) {
        std::string reason;
        f.Voids.push_back({entry->Record, Text(vt::ledger::Unescaped(entry->Login, Login_Buffer)), Text(entry->Time),
                           Text(vt::ledger::Unescaped(entry->Detail, reason))});
        return;
    }
    // Bounds-checked before the resize below, so a huge record number cannot grow Records without
    // limit.
    if (entry->Record >= vt::Max_Protocol_Records) {
        Bad_Line(QStringLiteral("запись %1 файла %2 записана неверно").arg(entry->Record).arg(f.Name));
        return;
    }
    // The writer appends each file's records in order, one line each.
    if (entry->Record != f.Records.size())
        f.Suspect = QStringLiteral("строка %1 журнала учёта: запись %2, ожидалась %3")
                        .arg(Line_No)
                        .arg(entry->Record)
                        .arg(f.Records.size());
    // A file's records mostly come from one login at one computer: those of its record
    // before are tried first.
    const Ledger_Record before =
        entry->Record > 0 && entry->Record <= f.Records.size() ? f.Records[size_t(entry->Record - 1)] : Ledger_Record{};
    if (entry->Record >= f.Records.size())
        f.Records.resize(size_t(entry->Record) + 1);
    Ledger_Record &r = f.Records[size_t(entry->Record)];
    // An A line's detail is its 64 hex digits, checked by Split_Line.
    std::memcpy(r.Hash.data(), entry->Detail.data(), r.Hash.size());
    r.Login = Name_Index(vt::ledger::Unescaped(entry->Login, Login_Buffer), before.Login);
    r.Host = Name_Index(vt::ledger::Unescaped(entry->Host, Host_Buffer), before.Host);
}

uint32_t Ledger::File_Index(std::string_view name)
{
    if (const auto found = File_Of.find(name); found != File_Of.end())
        return found->second;
    const uint32_t index = uint32_t(Files_.size());
    File_Of.emplace(name, index);
    // A new file name gets the next index, and its Ledger_File starts with only its name.
    Files_.push_back({Text(name), {}, {}, {}});
    return index;
}

uint32_t Ledger::Name_Index(std::string_view name, uint32_t likely)
{
    // A likely index past Name_Bytes is ignored, and the lookup falls through to Name_Of.
    if (likely < Name_Bytes.size() && *Name_Bytes[likely] == name)
        return likely;
    if (const auto found = Name_Of.find(name); found != Name_Of.end())
        return found->second;
    const uint32_t index = uint32_t(Names_.size());
    // Name_Bytes[i] points at the key stored in Name_Of for index i, so each name's bytes are kept
    // once.
    Name_Bytes.push_back(&Name_Of.emplace(name, index).first->first);
    Names_.push_back(Text(name));
    return index;
}

const Ledger_File *Ledger::Find(const QString &name) const
{
    // Looks up by UTF-8 bytes, which is how File_Of keys are stored. A name the ledger never saw
    // gives nullptr.
    const QByteArray bytes = name.toUtf8();
    const auto found = File_Of.find(std::string_view(bytes.constData(), size_t(bytes.size())));
    return found == File_Of.end() ? nullptr : &Files_[found->second];
}

File_Verdict Ledger::Compare(const Ledger_File *file, std::span<const vt::Prot_Rec> recs)
{
    File_Verdict v;
    // A null file means no ledger entry. Then had is 0, no hashes are compared and every record is
    // unknown.
    const size_t had = file ? file->Records.size() : 0;
    const size_t known = std::min(recs.size(), had);
    size_t differ = 0, first_differ = 0;
    for (size_t i = 0; i < known; ++i) {
        const zp::Sha256_Hex_Array hash = vt::ledger::Record_Hash_Digits(&recs[i]);
        // Counts every mismatching record, and first_differ keeps the index of the first one only.
        if (std::memcmp(hash.data(), file->Records[i].Hash.data(), file->Records[i].Hash.size()) != 0 && differ++ == 0)
            first_differ = i;
    }
    if (differ)
        v.Reasons << QStringLiteral("записи изменены или переставлены вне программы: %1 (первая — запись %2)")
                         .arg(differ)
                         .arg(first_differ);
    if (recs.size() < had)
        v.Reasons
            << QStringLiteral("файл короче, чем записано в журнале учёта: записей %1 из %2").arg(recs.size()).arg(had);
    v.Unknown_From = known;
    // Records past the ledger's count are neither confirmed nor contradicted: 10 records against 7
    // in the ledger give Unknown_From 7 and Unknown_Count 3.
    v.Unknown_Count = recs.size() - known;
    // Any reason, or any unknown record, makes the file Changed.
    v.Changed = !v.Reasons.isEmpty() || v.Unknown_Count;
    return v;
}

} // namespace jr
