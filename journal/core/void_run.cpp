#include "void_run.h"

#include "journal_view.h"
#include "prot_name.h"
#include "writer_client.h"

#include <QFileInfo>

namespace jr {

std::optional<uint32_t> Find_Test_Run(const Journal &journal, const QString &student, const QString &group,
                                      const QDate &day)
{
    // Names that differ only in case are different students with different files.
    const QString wanted = student.trimmed();
    std::optional<uint32_t> first;
    for (uint32_t i = 0; i < journal.Runs.size(); ++i) {
        const Run &run = journal.Runs[i];
        if (run.Kind != Mode::Testing || run.Voided || run.Day != day || !Same_Group(run.Group, group)
            || journal.Files[run.File].Student != wanted)
            continue;
        // One student, one file: the earliest place in it is the run the writer voids.
        if (!first || run.Begin < journal.Runs[*first].Begin)
            first = i;
    }
    return first;
}

bool Can_Void(const Run &run, const QString &today)
{
    return run.Kind == Mode::Testing && !run.Voided && run.Date_Text == today;
}

zp::Result<> Void_Run(const Journal &journal, uint32_t index, const QString &reason, vt::Writer_Client &writer)
{
    using R = zp::Result<>;
    if (reason.trimmed().isEmpty())
        return R::Failure(QStringLiteral("Укажите причину отмены теста."));
    const Run &run = journal.Runs[index];
    if (run.Kind != Mode::Testing)
        return R::Failure(QStringLiteral("Отменить можно только тестирование, а не тренировку."));
    if (run.Voided)
        return R::Failure(QStringLiteral("Этот тест уже отменён: %1.").arg(Void_Text(run)));
    const Student_File &file = journal.Files[run.File];
    // The writer finds the protocol by the name; a name cut for a long file name leads elsewhere.
    if (vt::Safe_File_Name(file.Student) + QStringLiteral(".pkd") != QFileInfo(file.Path).fileName())
        return R::Failure(QStringLiteral("Имя студента «%1» сокращено в имени файла протокола: отменить его тест "
                                         "из журнала нельзя.")
                              .arg(file.Student));
    // The writer voids the earliest test of the day that still stands; any other would be
    // a different run than the one the lecturer chose.
    const std::optional<uint32_t> first = Find_Test_Run(journal, file.Student, run.Group, run.Day);
    if (first && *first != index)
        return R::Failure(QStringLiteral("У студента «%1» в этот день есть более ранний неотменённый тест: "
                                         "сначала отменяется он.")
                              .arg(file.Student));
    return writer.Void(file.Student, run.Group, run.Date_Text, reason.trimmed());
}

} // namespace jr
