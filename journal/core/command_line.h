// The journal's command line: "Zarent_Journal [DIR]" opens the window; the commands below
// write to standard output without a display (Usage_Text lists them):
//   --csv [--tests-only] [--group G] [--from D] [--to D] DIR     the journal as CSV
//   --items [--group G] [--from D] [--to D] DIR                  the item analysis as CSV
//   --sheet GROUP DATE [--lists DIR] [--pdf FILE] [--lecturer NAME] DIR   the group sheet
//   --verify DIR     each protocol that disagrees with the ledger; exit 1 when there is one
//   --help, --version
#pragma once

#include <QIODevice>
#include <QStringList>

#include <optional>

namespace jr {

// True when the arguments ask for a command (the program then starts no window).
bool Is_Command(const QStringList &arguments);

// True when the command draws a page (a PDF), which needs the fonts of a GUI application.
bool Command_Draws(const QStringList &arguments);

// arguments as the program got them (the program's name first); lecturer: the name for the
// sheet's signature line when --lecturer does not give one. Exit code: 0 done, 1 the
// command cannot be done or --verify found a disagreement (a folder or list that cannot be read, an unknown group, a date
// that is not one, --from after --to, a file that cannot be written), 2 bad arguments (with
// the usage text on err). Files the journal cannot use are listed on err and do not change
// the code.
int Run_Command(const QStringList &arguments, QIODevice &out, QIODevice &err, const QString &lecturer = {});

// The window's arguments: at most one folder. nullopt with the usage text on err when
// they are bad (the program then ends with code 2); else the folder, empty when none.
std::optional<QString> Window_Folder(const QStringList &arguments, QIODevice &err);

} // namespace jr
