/*
 * Reads and appends the fixed-size records of a protocol file through zp::Shared_File. Open takes
 * the lock that suits the access. Append_Answer writes after the last whole record.
 * Read_Protocol_Blocks walks the file in buffers of Block_Records records, and Read_Protocol is
 * built on it. Each failure leaves through Fail as a Protocol_Error.
 */
#include "protocol.h"

#include "zplatform.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace vt {
namespace {

using Access = zp::Shared_File::Access;

const char *const Write_Failed = "Ошибка записи протокола";
const char *const Read_Failed = "Ошибка чтения протокола";

// Records per block when a reader walks the file: 256 KiB keeps the system calls few and
// the block in the processor's cache while it is scanned.
constexpr size_t Block_Records = 1024;

// Joins the head, the path shortened in its middle by zp::Elide_Middle, and the reason into one
// line; toStdString gives it as UTF-8.
[[noreturn]] void Fail(const char *what, const QString &path, const QString &reason)
{
    throw Protocol_Error(
        (QString::fromUtf8(what) + u' ' + zp::Elide_Middle(path) + QStringLiteral(": ") + reason).toStdString());
}

// size is the byte count read when the cut was met, which is the file's length, since a read that
// cuts a record cannot fill the buffer.
[[noreturn]] void Fail_Cut(const QString &path, uint64_t size)
{
    Fail(Read_Failed, path,
         QStringLiteral("последняя запись неполная (длина файла %1 байт не кратна %2)").arg(size).arg(Prot_Rec_Size));
}

// Readers share the lock, writers hold it alone.
void Open(zp::Shared_File &file, const QString &path, Access access, std::chrono::milliseconds lock_wait)
{
    const bool read = access == Access::Read;
    if (!file.Open(path, access, read ? zp::Shared_File::Lock::Shared : zp::Shared_File::Lock::Exclusive, lock_wait))
        Fail(read ? Read_Failed : Write_Failed, path, file.Error());
}

// Reads up to n bytes at offset, fewer only where the file ends.
size_t Read(zp::Shared_File &file, const QString &path, void *data, size_t n, uint64_t offset)
{
    const std::optional<size_t> got = file.Read_At(data, n, offset);
    if (!got)
        Fail(Read_Failed, path, file.Error());
    return *got;
}

} // namespace

void Append_Answer(const QString &path, const Prot_Rec &first, const Prot_Rec &rec, If_Missing missing,
                   std::chrono::milliseconds lock_wait)
{
    zp::Shared_File file;
    Open(file, path, missing == If_Missing::Create ? Access::Create : Access::Write, lock_wait);
    const uint64_t size = file.Opened_Size();
    const std::array<Prot_Rec, 2> recs{first, rec};
    // Less than one whole record counts as a new file, and both records go to offset 0. Otherwise
    // the offset is the size rounded down to whole records, so three and a half records' worth of
    // bytes puts rec at record three, over the cut half.
    const bool written = size < Prot_Rec_Size
        ? file.Write_Flushed(recs.data(), 2 * Prot_Rec_Size, 0)
        : file.Write_Flushed(&rec, Prot_Rec_Size, size / Prot_Rec_Size * Prot_Rec_Size);
    if (!written)
        Fail(Write_Failed, path, file.Error());
}

void Read_Protocol(const QString &path, const std::function<bool(const Prot_Rec &)> &visit,
                   std::chrono::milliseconds lock_wait)
{
    Read_Protocol_Blocks(
        path, [&](std::span<const Prot_Rec> block) { return std::all_of(block.begin(), block.end(), visit); },
        lock_wait);
}

void Read_Protocol_Blocks(const QString &path, const std::function<bool(std::span<const Prot_Rec>)> &visit,
                          std::chrono::milliseconds lock_wait)
{
    zp::Shared_File file;
    Open(file, path, Access::Read, lock_wait);
    std::vector<Prot_Rec> block(Block_Records);
    uint64_t offset = 0;
    for (;;) {
        const size_t got = Read(file, path, block.data(), block.size() * Prot_Rec_Size, offset);
        const size_t whole = got / Prot_Rec_Size;
        // Whole records are handed over before a cut tail is reported, so visit sees them first; a
        // visit returning false ends the walk without the cut being reported.
        if (whole > 0 && !visit(std::span<const Prot_Rec>(block.data(), whole)))
            return;
        offset += got;
        if (got % Prot_Rec_Size != 0)
            Fail_Cut(path, offset);
        // Only a short read ends the walk, so a file of exactly Block_Records records takes one
        // more read, which returns 0 bytes.
        if (got < block.size() * Prot_Rec_Size)
            return;
    }
}

} // namespace vt
