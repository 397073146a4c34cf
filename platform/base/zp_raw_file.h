// Files of the data folder for the writer program, without Qt. A file is opened relative to
// an opened folder and never through a link, so that nothing planted in the path leads the
// writer elsewhere, and used only when what was opened is a regular file (checked on the
// opened handle). The lock is the one byte far past any file's end that zp::Shared_File
// locks too, so the Qt readers and the writer coordinate on the same files.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zp {

inline constexpr std::chrono::milliseconds Raw_Lock_Wait{3000};

// An opened folder: the data folder, and "Report" inside it.
class Folder {
public:
    Folder() = default;
    Folder(Folder &&other) noexcept : Handle_(other.Handle_), Path_(std::move(other.Path_)) { other.Handle_ = -1; }
    Folder &operator=(Folder &&) = delete;
    Folder(const Folder &) = delete;
    ~Folder();

    // The folder at a full path, not through a link at its last part. False with why set.
    bool Open(const std::string &path, std::string &why);
    // The folder name inside parent, made with mode 2770 when missing, not through a link.
    bool Open_Inside(const Folder &parent, const std::string &name, std::string &why);
    intptr_t Handle() const { return Handle_; }
    // The full path, for systems that open by path (Windows).
    const std::string &Path() const { return Path_; }

private:
    intptr_t Handle_ = -1;
    std::string Path_;
};

class Raw_File {
public:
    enum class Lock { Shared, Exclusive };

    Raw_File() = default;
    Raw_File(const Raw_File &) = delete;
    Raw_File &operator=(const Raw_File &) = delete;
    ~Raw_File() { Close(); }

    // Opens name inside folder (making it with mode 0660 when create is set), takes the lock
    // waiting at most wait, then checks the opened file is regular and notes its size. False
    // with Error() set; Missing() tells whether nothing stood at the name.
    bool Open(const Folder &folder, const std::string &name, bool create, Lock lock,
              std::chrono::milliseconds wait = Raw_Lock_Wait);
    uint64_t Opened_Size() const { return Opened_Size_; }
    // Reads up to n bytes at offset, fewer only where the file ends; nullopt with Error() set.
    std::optional<size_t> Read_At(void *data, size_t n, uint64_t offset);
    // Writes n bytes at offset and puts them on the disk; on failure cuts the file back to
    // offset, so that a retry never finds the bytes twice.
    bool Write_Flushed(const void *data, size_t n, uint64_t offset);
    // Cuts the file back to size and puts that on the disk; false with Error() set.
    bool Cut_To(uint64_t size);
    void Close() noexcept;

    const std::string &Error() const { return Error_; }
    bool Missing() const { return Missing_; }

private:
    bool Fail(std::string why, bool missing = false);

    intptr_t Handle_ = -1;
    uint64_t Opened_Size_ = 0;
    std::string Error_;
    bool Missing_ = false;
};

} // namespace zp
