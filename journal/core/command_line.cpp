#include "command_line.h"

#include "csv.h"
#include "journal_view.h"

#include <QCommandLineParser>
#include <QDir>

namespace jr {
namespace {

const char *const Usage =
    "Использование: Zarent_Journal --csv [--tests-only] [--group ГРУППА] [--from ДАТА] [--to ДАТА] ПАПКА\n"
    "Выводит журнал результатов по протоколам папки ПАПКА (обычно Report) в CSV\n"
    "(UTF-8, разделитель «;») на стандартный вывод.\n"
    "  --tests-only     только тестирование (без тренировок)\n"
    "  --group ГРУППА   только эта группа, например «Группа 3»\n"
    "  --from ДАТА      с этого дня включительно\n"
    "  --to ДАТА        по этот день включительно\n"
    "Даты: ДД.ММ.ГГ, ДД.ММ.ГГГГ или ГГГГ-ММ-ДД.\n"
    "Zarent_Journal --verify ПАПКА\n"
    "Сверяет протоколы папки с журналом учёта zarent.ledger и выводит каждый расхождение;\n"
    "код выхода 0 — расхождений нет, 1 — есть, 2 — неверные аргументы.\n"
    "Без --csv и --verify программа открывает окно журнала; ПАПКА тогда необязательна.\n";

void Say(QIODevice &device, const QString &text) { device.write(text.toUtf8()); }

// Qt's own parser texts are English; the user gets a Russian one.
QString Parse_Error(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    return unknown.isEmpty() ? QStringLiteral("Ключу не хватает значения.")
                             : QStringLiteral("Неизвестный ключ: %1").arg(unknown.join(QStringLiteral(", ")));
}

int Bad(QIODevice &err, const QString &what)
{
    Say(err, what + u'\n' + QString::fromUtf8(Usage));
    return 2;
}

} // namespace

bool Wants_Csv(const QStringList &arguments) { return arguments.mid(1).contains(QStringLiteral("--csv")); }

int Csv_Command(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption tests_only(QStringLiteral("tests-only"));
    const QCommandLineOption group(QStringLiteral("group"), {}, QStringLiteral("group"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("date"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("date"));
    parser.addOptions({csv, tests_only, group, from, to});
    if (!parser.parse(arguments))
        return Bad(err, Parse_Error(parser));
    if (!parser.isSet(csv))
        return Bad(err, QStringLiteral("Не указан --csv."));
    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 1)
        return Bad(err, QStringLiteral("Нужна ровно одна папка с протоколами."));
    for (const QCommandLineOption *o : {&group, &from, &to})
        if (parser.values(*o).size() > 1)
            return Bad(err, QStringLiteral("Ключ --%1 указан дважды.").arg(o->names().first()));

    Filter filter;
    filter.Modes = parser.isSet(tests_only) ? Mode_Filter::Tests : Mode_Filter::All;
    if (parser.isSet(group))
        filter.Group = parser.value(group);
    for (auto [option, bound] : {std::pair{&from, &filter.From}, std::pair{&to, &filter.To}}) {
        if (!parser.isSet(*option))
            continue;
        const QDate day = Parse_Date(parser.value(*option));
        if (!day.isValid())
            return Bad(err, QStringLiteral("Не дата: %1").arg(parser.value(*option)));
        *bound = day;
    }

    const std::optional<Journal> journal = Load_Folder(folders.first());
    if (!journal->Folder_Error.isEmpty()) {
        Say(err, journal->Folder_Error + u'\n');
        return 1;
    }
    for (const Problem &p : journal->Problems)
        Say(err, QStringLiteral("Проблема: %1: %2\n").arg(p.File, p.Reason));
    out.write(Journal_Csv(*journal, Select_Runs(*journal, filter)));
    return 0;
}

bool Wants_Verify(const QStringList &arguments) { return arguments.mid(1).contains(QStringLiteral("--verify")); }

int Verify_Command(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    QCommandLineParser parser;
    const QCommandLineOption verify(QStringLiteral("verify"));
    parser.addOption(verify);
    if (!parser.parse(arguments))
        return Bad(err, Parse_Error(parser));
    const QStringList folders = parser.positionalArguments();
    if (!parser.isSet(verify) || folders.size() != 1)
        return Bad(err, QStringLiteral("Нужна ровно одна папка с протоколами."));
    const std::optional<Journal> journal = Load_Folder(folders.first());
    if (!journal->Folder_Error.isEmpty()) {
        Say(err, journal->Folder_Error + u'\n');
        return 1;
    }
    int found = 0;
    for (const Problem &p : journal->Problems)
        if (p.Integrity) {
            ++found;
            Say(out, QStringLiteral("%1: %2\n").arg(p.File, p.Reason));
        }
    return found ? 1 : 0;
}

std::optional<QString> Window_Folder(const QStringList &arguments, QIODevice &err)
{
    QCommandLineParser parser;
    if (!parser.parse(arguments)) {
        Bad(err, Parse_Error(parser));
        return std::nullopt;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        Bad(err, QStringLiteral("Можно указать только одну папку с протоколами."));
        return std::nullopt;
    }
    return folders.value(0);
}

} // namespace jr
