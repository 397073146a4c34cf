// The platform layer: the services the launcher and the section modules need from the
// system, in one shared library so that a process holds one copy of its state.
#pragma once

#include "zp_export.h"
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
ZP_API QString sectionLibraryFileName(const QString &moduleName);

// Loads the library `fileName` (a bare file name such as "Vt_Ring.so") from the folder
// of the running program only; never from the current folder or a search path.
// Returns null when it cannot be loaded. A library that is there but must not run gets
// the reason in *refusal (see loadRefusal); a missing one leaves it empty.
ZP_API void *loadSectionLibrary(const QString &fileName, QString *refusal = nullptr);

// Why the library at `path` must not be loaded, or empty when it may: whatever a user
// other than the owner or root can change, in the library or in its folder, would run in
// every student's session.
ZP_API QString loadRefusal(const QString &path);
// The exported symbol, or null.
ZP_API void *resolveSymbol(void *library, const char *name);
// Unloads a library from loadSectionLibrary; null is ignored.
ZP_API void unloadLibrary(void *library);
// True while unloadLibrary unloads a library. A module's unload finalizer destroys its
// windows then; when it runs because the process ends with the module still loaded, Qt's
// own state may be gone already, and the windows are left to the end of the process.
ZP_API bool unloadingLibrary();

// ---- Windows -----------------------------------------------------------------------

// The top-level widget whose metaObject()->className() is className and whose title is
// title, or null.
ZP_API QWidget *findTopLevelWindow(const char *className, const QString &title);

// ---- Message boxes -----------------------------------------------------------------

// A modal box with `text`, `caption`, one OK button and no icon.
ZP_API void messageBox(QWidget *owner, const QString &text, const QString &caption);
// The warning confirmation: warning icon, the standard title "Предупреждение", centred on the
// screen, Yes (default) and No; Esc answers No. True for Yes.
ZP_API bool confirmWarning(QWidget *owner, const QString &text);
// How many boxes of this layer are open now (nested).
ZP_API int openBoxes();

// Test seam. While enabled, no box is shown: each box is recorded and answered at once
// from the queue of answers (OK boxes need none; a confirmation with no queued answer
// answers No). A hook may run "while the box is open", as a nested event loop would run
// timers and clicks.
struct RecordedBox {
    QString text;
    QString caption;
    bool confirmation = false;
};
namespace seam {
ZP_API void enable();
ZP_API void disable();
ZP_API void queueConfirmAnswer(bool yes);
ZP_API void setWhileOpen(std::function<void(const RecordedBox &)> hook);
ZP_API QList<RecordedBox> takeRecorded();
} // namespace seam

// ---- General error report ----------------------------------------------------------

// Shows the message of a failure that left an event handler, in a box captioned with
// the owner window's title. Never throws.
ZP_API void reportError(QWidget *owner, const std::exception &error);
ZP_API void reportUnknownError(QWidget *owner);

// Runs an event handler so that no exception crosses the event loop.
template <class F>
void guarded(QWidget *owner, F &&handler) noexcept
{
    try {
        handler();
    } catch (const std::exception &error) {
        reportError(owner, error);
    } catch (...) {
        reportUnknownError(owner);
    }
}

// ---- Dates -------------------------------------------------------------------------

// Today's date, and dates as the texts the records keep: "dd.MM.yy" in every locale.
ZP_API QDate today();
ZP_API QString todayShortDate();
ZP_API QString shortDateText(const QDate &date);
// For tests: the date todayShortDate() uses; nullopt returns to the real clock.
ZP_API void setTodayOverride(std::optional<QDate> date);

// ---- Code page 1251 ----------------------------------------------------------------

// Bytes that code page 1251 leaves undefined become U+FFFD.
ZP_API QString fromCp1251(QByteArrayView bytes);
// Characters that code page 1251 cannot hold become '?'.
ZP_API QByteArray toCp1251(QStringView text);

// ---- Files on a shared folder -------------------------------------------------------

#ifdef _WIN32
using SystemError = unsigned long; // GetLastError()
#else
using SystemError = int; // errno
#endif
// Why a file operation failed, as the student or the lab's administrator reads it.
ZP_API QString systemErrorText(SystemError err);
// For a file found to be no regular file: what it is instead ("Это канал (FIFO), а не
// обычный файл"). `mode` is st_mode; on Windows the file's attributes (FILE_ATTRIBUTE_*),
// where a file that is neither a folder nor a link is a device or a pipe.
ZP_API QString notRegularFileText(unsigned mode);

// Standard output passes bytes as they are: Windows' C library would otherwise write
// every LF as CR LF. Call before anything is written to it.
ZP_API void Binary_Standard_Output();

// ---- Texts in boxes ----------------------------------------------------------------

// At most max characters: a longer text keeps its start and its end around an ellipsis,
// so that a box naming a huge name or path stays quick to lay out and still says which.
ZP_API QString elideMiddle(const QString &text, qsizetype max = 200);

// ---- Fonts -------------------------------------------------------------------------

// Maps the window fonts of the layouts ("MS Sans Serif", "Courier New",
// "Times New Roman") onto installed fonts with Cyrillic glyphs. Call once at start.
ZP_API void setupFonts();

// Installs Qt's own Russian translations, so that the standard boxes and buttons read in
// Russian ("Да", "Нет"). Call once after the application object is made.
ZP_API void setupTranslations();

// ---- Bitmap resources ---------------------------------------------------------------

// The picture `name` among the Qt resources under `folder` (":/Vt_Ring"), matched
// without regard to case and to the file's extension; an SVG is rendered at `size`.
// A null image when there is none.
ZP_API QImage loadBitmapResource(const QString &folder, const QString &name, QSize size);

} // namespace zp
