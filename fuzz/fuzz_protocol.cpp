// The journal's reading of a protocol file: any bytes as the file's content become answers
// and runs, are re-judged with the answer key, and go through everything the journal shows
// of them.
#include "csv.h"
#include "items.h"
#include "journal_data.h"
#include "journal_view.h"
#include "judge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A broken promise of the reader is a finding like a crash.
void Expect(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // As the protocol reader hands them on: the whole records, and a message when the last
    // one is cut.
    std::vector<vt::Prot_Rec> records(std::min<size_t>(size, vt::Max_Protocol_Size) / vt::Prot_Rec_Size);
    if (!records.empty())
        std::memcpy(records.data(), data, records.size() * vt::Prot_Rec_Size);
    const QString cut = size % vt::Prot_Rec_Size != 0 ? QStringLiteral("последняя запись неполная") : QString();
    const jr::Journal journal = jr::Load_Records(QStringLiteral("Report/Иванов%2FИван.pkd"), records, cut);

    // What the tables index by: every run lies within its file's answers, every answer on
    // a record of the file.
    for (const jr::Run &run : journal.Runs) {
        Expect(run.File < journal.Files.size());
        Expect(run.Begin < run.End && run.End <= journal.Files[run.File].Answers.size());
        Expect(run.Rejudged <= run.Answers() && run.Group_Rank < journal.Groups.size());
    }
    for (const jr::Student_File &file : journal.Files)
        for (const jr::Answer &answer : file.Answers) {
            Expect(answer.Record < records.size());
            jr::Why_Wrong(answer);
            jr::Expected_Diagram(answer);
            jr::Accepted_Diagrams(answer.Que, answer.Sch);
            jr::Accepted_Schemes(answer.Que, answer.Diag);
        }
    for (const jr::Mode_Filter modes : {jr::Mode_Filter::Tests, jr::Mode_Filter::Training, jr::Mode_Filter::All}) {
        jr::Filter filter;
        filter.Modes = modes;
        for (int column = 0; column < int(jr::Column::Count); ++column) {
            const std::vector<uint32_t> shown = jr::Select_Runs(journal, filter, jr::Column(column));
            for (const uint32_t run : shown)
                jr::Cell_Text(journal, journal.Runs[run], jr::Column(column));
        }
        const std::vector<uint32_t> shown = jr::Select_Runs(journal, filter);
        jr::Summary_Text(jr::Summarize(journal, shown));
        jr::Summaries_By_Group(journal, shown);
        jr::Journal_Csv(journal, shown);
        const std::vector<jr::Item_Stat> items = jr::Item_Analysis(journal, shown);
        jr::Items_Csv(items);
    }
    return 0;
}
