// Sample protocols for trying the journal: the students of the sample group lists take
// training and tests over a few days, each answer judged and recorded by the module's own
// protocol code, as the module would have written them.
#pragma once

#include <QDate>
#include <QString>

namespace sample {

// For every group list "<group>.doc" in lists_dir, writes "<name>.pkd" files into
// report_dir (created if missing): students of different skill, training runs, one test
// day per group (today for some groups), one test left incomplete. The same seed and
// today give the same files. Each record also gets its line in the folder's ledger, as the
// writer program would have added it (login and computer "sample"), so that the journal
// confirms the sample; an existing ledger's chain is continued. Answers the number of files
// written; throws vt::Protocol_Error when a file or the ledger cannot be written.
int Write_Sample(const QString &lists_dir, const QString &report_dir, const QDate &today, unsigned seed = 1);

} // namespace sample
