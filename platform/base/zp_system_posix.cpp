// The caller and the day on Linux.
#include "zp_system.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace zp {

// Ignoring SIGPIPE makes a write to a reader that has gone fail with EPIPE instead of ending the
// program, so Write_Std_Out can return false.
void Start_Untrusting()
{
    ::clearenv();
    ::umask(007);
    ::signal(SIGPIPE, SIG_IGN);
    // With TZ gone the zone is the system's own (/etc/localtime).
    ::tzset();
}

bool Runs_Unprivileged() { return ::getuid() == ::geteuid() && ::getgid() == ::getegid(); }

std::string Caller_Login()
{
    const uid_t uid = ::getuid();
    // When 16 KiB cannot hold the entry's strings, getpwuid_r fails and the uid number is returned
    // instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

std::string Host_Name()
{
    char name[256] = {};
    // Passing one byte less than the buffer keeps a final NUL even when the name is cut off.
    if (::gethostname(name, sizeof name - 1) != 0)
        return "?";
    return name;
}

bool Caller_In_Group(const std::string &group)
{
    std::vector<char> buffer(65536);
    struct group entry {};
    struct group *found = nullptr;
    if (::getgrnam_r(group.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    // The real group id is checked first, since getgroups may not list it.
    if (::getgid() == found->gr_gid)
        return true;
    // A count of 0 asks only how many supplementary groups there are.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    // got may be smaller than n if the groups change in between; -1 skips the loop.
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == found->gr_gid)
            return true;
    return false;
}

std::string Short_Date_Days_Ago(int days)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Noon of that day, so that a change of summer time never moves it into another day.
    local.tm_mday -= days;
    // mktime normalises a day number below 1: day 3 minus 5 gives -2, which becomes the 29th after
    // a 31-day month.
    local.tm_hour = 12;
    local.tm_min = local.tm_sec = 0;
    // -1 lets mktime decide whether summer time applies on that day.
    local.tm_isdst = -1;
    std::mktime(&local);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%y", &local);
    return text;
}

std::string Now_Utc()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

bool Is_Full_Path(const std::string &path) { return !path.empty() && path[0] == '/'; }

std::string System_Error_Text(int error)
{
    switch (error) {
    case ENOENT: return "Нет такого файла или каталога";
    case EACCES: return "Отказано в доступе";
    case EPERM: return "Операция не позволена";
    case ENOSPC: return "Нет места на устройстве";
    case EDQUOT: return "Превышена дисковая квота";
    case EROFS: return "Файловая система доступна только для чтения";
    case EIO: return "Ошибка ввода/вывода";
    case EISDIR: return "Это каталог";
    case ENOTDIR: return "Это не каталог (или символическая ссылка на каталог)";
    case ENAMETOOLONG: return "Слишком длинное имя файла";
    case EMFILE:
    case ENFILE: return "Слишком много открытых файлов";
    case EFBIG: return "Файл слишком велик";
    case ENOLCK: return "Нет свободных блокировок";
    // Files of the data folder are opened without following links.
    case ELOOP: return "Это символическая ссылка, а не обычный файл";
    // Any other error number is shown with its number and the system's own text.
    default: return std::string("Ошибка системы ") + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

} // namespace zp
