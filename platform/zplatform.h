// The platform layer: the services the launcher and the section modules need from the
// system, in one shared library so that a process holds one copy of its state.
#pragma once

#include "zp_export.h"
#include "zp_result.h"
#include "zp_window.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class QApplication;
class QWidget;

namespace zp {

// ---- Section libraries -------------------------------------------------------------

// "Vt_Ring" -> "Vt_Ring.so" (".dll" on Windows).
ZP_API QString Section_Library_File_Name(const QString &module_name);

// Loads the library `file_name` (a bare file name such as "Vt_Ring.so") from the folder
// of the running program only; never from the current folder or a search path.
// Returns null when it cannot be loaded. A library that is there but must not run gets
// the reason in *refusal (see Load_Refusal); a missing one leaves it empty.
ZP_API void *Load_Section_Library(const QString &file_name, QString *refusal = nullptr);

// Why the library at `path` must not be loaded, or empty when it may (or is not there):
// whatever would run in every student's session must be a regular file, no link, and it and
// its folder must belong to root or to the user running the program, with no write right
// for the group or for others. On Linux the library is loaded through the very file that was
// checked; on Windows the folder's access lists, set by the installation, decide.
ZP_API QString Load_Refusal(const QString &path);
// The exported symbol, or null.
ZP_API void *Resolve_Symbol(void *library, const char *name);
// Unloads a library from Load_Section_Library; null is ignored.
ZP_API void Unload_Library(void *library);
// True while Unload_Library unloads a library. A module's unload finalizer destroys its
// windows then; when it runs because the process ends with the module still loaded, Qt's
// own state may be gone already, and the windows are left to the end of the process.
ZP_API bool Unloading_Library();

// ---- Windows -----------------------------------------------------------------------

// The top-level widget whose metaObject()->className() is class_name and whose title is
// title, or null.
ZP_API QWidget *Find_Top_Level_Window(const char *class_name, const QString &title);

// ---- Message boxes -----------------------------------------------------------------

// A modal box with `text`, `caption`, one OK button and no icon.
ZP_API void Message_Box(QWidget *owner, const QString &text, const QString &caption);
// The warning confirmation: warning icon, the standard title "Предупреждение", centred on the
// screen, Yes (default) and No; Esc answers No. True for Yes.
ZP_API bool Confirm_Warning(QWidget *owner, const QString &text);
// How many boxes of this layer are open now (nested).
ZP_API int Open_Boxes();

// Test seam. While enabled, no box is shown: each box is recorded and answered at once
// from the queue of answers (OK boxes need none; a confirmation with no queued answer
// answers No). A hook may run "while the box is open", as a nested event loop would run
// timers and clicks.
struct Recorded_Box {
    QString Text;
    QString Caption;
    bool Confirmation = false;
};
namespace seam {
ZP_API void Enable();
ZP_API void Disable();
ZP_API void Queue_Confirm_Answer(bool yes);
ZP_API void Set_While_Open(std::function<void(const Recorded_Box &)> hook);
ZP_API QList<Recorded_Box> Take_Recorded();
} // namespace seam

// ---- General error report ----------------------------------------------------------

// Shows the message of a failure that left an event handler, in a box captioned with
// the owner window's title. Never throws.
ZP_API void Report_Error(QWidget *owner, const std::exception &error);
ZP_API void Report_Unknown_Error(QWidget *owner);

// Runs an event handler so that no exception crosses the event loop.
template <class F>
void Guarded(QWidget *owner, F &&handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &error) {
        Report_Error(owner, error);
    } catch (...) {
        Report_Unknown_Error(owner);
    }
}

// ---- Dates -------------------------------------------------------------------------

// Today's date, and dates as the texts the records keep: "dd.MM.yy" in every locale.
ZP_API QDate Today();
ZP_API QString Today_Short_Date();
ZP_API QString Short_Date_Text(const QDate &date);
// For tests: the date Today_Short_Date() uses; nullopt returns to the real clock.
ZP_API void Set_Today_Override(std::optional<QDate> date);

// ---- Code page 1251 ----------------------------------------------------------------

// Bytes that code page 1251 leaves undefined become U+FFFD.
ZP_API QString From_Cp1251(QByteArrayView bytes);
// Characters that code page 1251 cannot hold become '?'.
ZP_API QByteArray To_Cp1251(QStringView text);

// ---- Files on a shared folder -------------------------------------------------------

#ifdef _WIN32
using System_Error = unsigned long; // GetLastError()
#else
using System_Error = int; // errno
#endif
// Why a file operation failed, as the student or the lab's administrator reads it: a
// Russian text for every failure a file on a local disk or a network share can meet.
ZP_API QString System_Error_Text(System_Error err);
// Why opening `path` without following a link failed: as System_Error_Text, but a link as
// the file's own name is told apart from links that loop on the way to it, and a socket or
// a device from a missing file, which the system reports alike.
ZP_API QString Open_Error_Text(const QString &path, System_Error err);
// For a file found to be no regular file: what it is instead ("Это канал (FIFO), а не
// обычный файл"). `mode` is st_mode; on Windows the file's attributes (FILE_ATTRIBUTE_*),
// where a file that is neither a folder nor a link is a device or a pipe.
ZP_API QString Not_Regular_File_Text(unsigned mode);

// A small file that others may place (a group list), read whole from `folder`: the folder
// and the file are opened without following a link as their last part and without waiting
// on them, and only a regular file is read, at most limit + 1 bytes of it so that the caller
// sees one that is too long. The bytes; nullopt when the folder or the file is not there;
// otherwise the Russian cause, naming the folder when the folder is at fault.
ZP_API Result<std::optional<QByteArray>> Read_Placed_File(const QString &folder, const QString &name, qsizetype limit);

// Standard output passes bytes as they are: Windows' C library would otherwise write
// every LF as CR LF. Call before anything is written to it.
ZP_API void Binary_Standard_Output();

// ---- Texts in boxes ----------------------------------------------------------------

// At most max characters: a longer text keeps its start and its end around an ellipsis,
// so that a box naming a huge name or path stays quick to lay out and still says which.
ZP_API QString Elide_Middle(const QString &text, qsizetype max = 200);

// ---- Fonts -------------------------------------------------------------------------

// Maps the window fonts of the layouts ("MS Sans Serif", "Courier New",
// "Times New Roman") onto installed fonts with Cyrillic glyphs. Call once at start.
ZP_API void Setup_Fonts();

// Installs Qt's own Russian translations, so that the standard boxes and buttons read in
// Russian ("Да", "Нет"). Call once after the application object is made.
ZP_API void Setup_Translations();

// ---- Bitmap resources ---------------------------------------------------------------

// The picture `name` among the Qt resources under `folder` (":/Vt_Ring"), matched
// without regard to case and to the file's extension; an SVG is rendered at `size`.
// A null image when there is none.
ZP_API QImage Load_Bitmap_Resource(const QString &folder, const QString &name, QSize size);

} // namespace zp
