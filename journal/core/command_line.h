// The journal's command line: "Zarent_Journal [DIR]" opens the window, and
// "Zarent_Journal --csv [--tests-only] [--group G] [--from D] [--to D] DIR" writes the
// journal of a Report folder as CSV on standard output, and "Zarent_Journal --verify DIR"
// checks its protocols against the ledger, both without a display.
#pragma once

#include <QIODevice>
#include <QStringList>

#include <optional>

namespace jr {

// True when the arguments ask for the CSV (the program then starts no window).
bool Wants_Csv(const QStringList &arguments);

// arguments as the program got them (the program's name first). Exit code: 0 written,
// 1 the folder cannot be read, 2 bad arguments (with the usage text on err). Files the
// journal cannot use are listed on err and do not change the code.
int Csv_Command(const QStringList &arguments, QIODevice &out, QIODevice &err);

// True when the arguments ask for the ledger check.
bool Wants_Verify(const QStringList &arguments);

// The administrator's scheduled check: each protocol that disagrees with the ledger (or
// could not be read to tell) on out, one line each. Exit code: 0 none, 1 some (or the
// folder cannot be read, said on err), 2 bad arguments (with the usage text on err).
int Verify_Command(const QStringList &arguments, QIODevice &out, QIODevice &err);

// The window's arguments: at most one folder. nullopt with the usage text on err when
// they are bad (the program then ends with code 2); else the folder, empty when none.
std::optional<QString> Window_Folder(const QStringList &arguments, QIODevice &err);

} // namespace jr
