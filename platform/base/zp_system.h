// What the writer program asks of the system about its caller and the day, without Qt. The
// caller is told by the real user id, never by the environment, which the caller controls.
#pragma once

#include <string>

namespace zp {

// Empties the environment, sets the file mode mask to 007 and ignores a closed pipe: the
// first thing a program started by someone it does not trust does.
void Start_Untrusting();
// Whether the program runs with the ids of its caller (no setuid or setgid in effect).
bool Runs_Unprivileged();
// The login of the real user id, its number when it has no name.
std::string Caller_Login();
std::string Host_Name();
// Whether the caller is in the group named group (by its supplementary groups or real group).
bool Caller_In_Group(const std::string &group);
// The day that many days before today as "dd.MM.yy", by the system clock in the system's
// time zone.
std::string Short_Date_Days_Ago(int days);
inline std::string Today_Short_Date() { return Short_Date_Days_Ago(0); }
// Now in UTC: "2026-12-17T13:05:02Z".
std::string Now_Utc();
// Whether a path is a full one on this system.
bool Is_Full_Path(const std::string &path);
// The system's reason for an error number, in Russian for the usual ones.
std::string System_Error_Text(int error);

} // namespace zp
