/*
 * Parses the journal's command line and runs one headless command: the journal or its item
 * analysis as CSV, a group sheet as CSV or PDF, a check of protocols against the ledger, or the
 * voiding of a test. Run_Command declares every option, then rejects a mix of commands, repeated
 * keys and keys that do not belong to the chosen command before it loads the positional folder.
 * Bad writes the message with the usage text and gives exit code 2, while Failed writes only the
 * message and gives 1. Is_Command and Command_Draws only scan the raw arguments, so the caller can
 * decide before any parser exists, and Window_Folder handles the case with no command.
 */
#include "command_line.h"

#include "csv.h"
#include "group_sheet.h"
#include "items.h"
#include "journal_view.h"
#include "void_run.h"
#include "writer_client.h"

#include <QCommandLineParser>
#include <QDir>

#include <algorithm>
#include <vector>

namespace jr {
namespace {

// The help text printed by --help, also appended to every argument error through Bad.
const char *const Usage =
    "Использование:\n"
    "  Zarent_Journal [ПАПКА]\n"
    "      открывает окно журнала результатов по протоколам папки ПАПКА (обычно Report);\n"
    "  Zarent_Journal --csv [--tests-only] [--group ГРУППА] [--from ДАТА] [--to ДАТА] ПАПКА\n"
    "      выводит журнал в CSV (UTF-8, разделитель «;») на стандартный вывод;\n"
    "  Zarent_Journal --items [--group ГРУППА] [--from ДАТА] [--to ДАТА] ПАПКА\n"
    "      выводит анализ вопросов по завершённым тестам в CSV;\n"
    "  Zarent_Journal --sheet ГРУППА ДАТА [--lists ПАПКА_СПИСКОВ] [--pdf ФАЙЛ] [--lecturer Ф.И.О.] ПАПКА\n"
    "      ведомость группы за день: CSV на стандартный вывод или PDF в ФАЙЛ;\n"
    "      списки групп берутся из ПАПКИ_СПИСКОВ (по умолчанию «Списки» рядом с ПАПКОЙ);\n"
    "  Zarent_Journal --verify ПАПКА\n"
    "      сверяет протоколы с журналом учёта zarent.ledger и выводит каждое расхождение\n"
    "      (код 1 — есть расхождения, 0 — нет);\n"
    "  Zarent_Journal --void ФИО ГРУППА ДАТА --reason ПРИЧИНА ПАПКА\n"
    "      отменяет тест студента за день (сегодня он сможет пройти тест снова); отменить может\n"
    "      только преподаватель, тест должен быть в протоколах ПАПКИ (код 1 — отказ или теста нет).\n"
    "  --tests-only     только тестирование (без тренировок)\n"
    "  --group ГРУППА   только эта группа, например «Группа 3» (регистр и пробелы по краям не важны)\n"
    "  --from ДАТА      с этого дня включительно\n"
    "  --to ДАТА        по этот день включительно\n"
    "  --help           эта справка\n"
    "  --version        версия программы\n"
    "Даты: ДД.ММ.ГГ, ДД.ММ.ГГГГ или ГГГГ-ММ-ДД.\n"
    "Коды завершения: 0 — готово, 1 — не удалось (папка, список, группа, дата), 2 — неверные аргументы.\n";

// The words that make Is_Command choose the command path instead of the window; -h is listed
// beside --help because the parser accepts both.
const QString Commands[] = {QStringLiteral("--csv"),    QStringLiteral("--items"),  QStringLiteral("--sheet"),
                            QStringLiteral("--verify"), QStringLiteral("--void"),   QStringLiteral("--help"),
                            QStringLiteral("-h"),       QStringLiteral("--version")};

// Text is written as UTF-8 bytes, with no conversion to a local encoding.
void Say(QIODevice &device, const QString &text) { device.write(text.toUtf8()); }

// Qt's own parser texts are English; the user gets a Russian one.
QString Parse_Error(const QCommandLineParser &parser)
{
    // The parser reports either unknown options or a missing value; with no unknown name listed,
    // the error is taken to be a key given without its value.
    const QStringList unknown = parser.unknownOptionNames();
    return unknown.isEmpty() ? QStringLiteral("Ключу не хватает значения.")
                             : QStringLiteral("Неизвестный ключ: %1").arg(unknown.join(QStringLiteral(", ")));
}

int Bad(QIODevice &err, const QString &what)
{
    // Every argument error ends with the full usage, so the caller sees the correct forms, and the
    // exit code is 2.
    Say(err, what + u'\n' + QString::fromUtf8(Usage));
    return 2;
}

int Failed(QIODevice &err, const QString &what)
{
    Say(err, what + u'\n');
    return 1;
}

QString Date_Error(const QString &text)
{
    // Serves both a bad filter date, which is an argument error with exit 2, and a bad sheet date,
    // which goes through Failed with exit 1.
    return QStringLiteral("«%1» — не дата. Даты пишутся ДД.ММ.ГГ, ДД.ММ.ГГГГ или ГГГГ-ММ-ДД.").arg(text);
}

// The journal of the folder, or the exit code with the message written.
std::optional<Journal> Load(const QString &folder, QIODevice &err)
{
    // A folder error stops the command. Problems with single files are only listed on err and the
    // journal is still returned, so they do not change the exit code.
    std::optional<Journal> journal = Load_Folder(folder);
    if (!journal->Folder_Error.isEmpty()) {
        Failed(err, journal->Folder_Error);
        return std::nullopt;
    }
    for (const Problem &p : journal->Problems)
        Say(err, QStringLiteral("Проблема: %1: %2\n").arg(p.File, p.Reason));
    return journal;
}

QString Unknown_Group(const Journal &journal, const QString &group)
{
    // Lists the trimmed group names the journal knows, so a mistyped group shows the spellings to
    // use; with no groups the hint is left out.
    QStringList known;
    for (const QString &g : journal.Groups)
        known << g.trimmed();
    return QStringLiteral("В протоколах папки нет группы «%1».").arg(group.trimmed())
        + (known.isEmpty() ? QString() : QStringLiteral(" Есть: %1.").arg(known.join(QStringLiteral(", "))));
}

// --void NAME GROUP DATE --reason TEXT DIR: the run is looked for in the folder the lecturer
// names, and the void is asked of the writer, which alone decides and records it.
int Void_Command(const QCommandLineParser &parser, const QString &name, const QString &reason, QIODevice &out,
                 QIODevice &err)
{
    // Only --void and --reason may be set. The name is the value of --void, so the three
    // positionals are group, date and folder, in that order.
    const QStringList positional = parser.positionalArguments();
    const QStringList given = parser.optionNames();
    if (std::any_of(given.begin(), given.end(),
                    [](const QString &o) { return o != QStringLiteral("void") && o != QStringLiteral("reason"); }))
        return Bad(err, QStringLiteral("С --void применяется только ключ --reason."));
    if (positional.size() != 3)
        return Bad(err, QStringLiteral("После --void ФИО нужны группа, дата и папка с протоколами."));
    if (name.trimmed().isEmpty())
        return Bad(err, QStringLiteral("Укажите ФИО студента."));
    if (reason.trimmed().isEmpty())
        return Bad(err, QStringLiteral("Укажите причину отмены теста: --reason ПРИЧИНА."));
    const QString &group = positional[0];
    const QDate day = Parse_Date(positional[1]);
    if (!day.isValid())
        return Bad(err, Date_Error(positional[1]));
    const QString folder = positional[2];
    // The folder is loaded before the writer is asked, so a run missing from these protocols is
    // refused without contacting it.
    const std::optional<Journal> journal = Load(folder, err);
    if (!journal)
        return 1;
    const QString when = day.toString(QStringLiteral("dd.MM.yyyy"));
    // A nullopt here, meaning no non-voided test of that student, group and day, ends the command
    // with exit 1.
    const std::optional<uint32_t> run = Find_Test_Run(*journal, name, group, day);
    if (!run)
        return Failed(err,
                      QStringLiteral("В протоколах папки нет неотменённого теста студента «%1» группы «%2» за %3.")
                          .arg(name.trimmed(), group.trimmed(), when));
    vt::Writer_Client writer;
    // A failure reported by Void_Run goes to err with exit 1.
    const zp::Result<> voided = Void_Run(*journal, *run, reason, writer);
    if (!voided)
        return Failed(err, voided.Message());
    // The writer voids in its own data folder; a folder that is not it would still show the
    // test as standing, and the lecturer must not be told it was voided there.
    const std::optional<Journal> after = Load_Folder(folder);
    const Run &before = journal->Runs[*run];
    // The run is found again by its file path and first answer, not by index, because run indexes
    // in a fresh load need not match the earlier ones.
    const auto same = std::find_if(after->Runs.begin(), after->Runs.end(), [&](const Run &r) {
        return after->Files[r.File].Path == journal->Files[before.File].Path && r.Begin == before.Begin;
    });
    if (same == after->Runs.end() || !same->Voided)
        return Failed(err,
                      QStringLiteral("Программа записи отменила тест в своей папке данных, а не в папке «%1»: "
                                     "там тест по-прежнему засчитывается.")
                          .arg(QDir::toNativeSeparators(folder)));
    // The reason, login and time printed come from the reloaded run, that is, from what was
    // actually recorded.
    Say(out,
        QStringLiteral("Отменён тест студента «%1» группы «%2» за %3: %4 (%5, %6).\n")
            .arg(journal->Files[before.File].Student, before.Group.trimmed(), before.Date_Text, same->Void_Reason,
                 same->Void_Login, same->Void_Time));
    return 0;
}

} // namespace

bool Is_Command(const QStringList &arguments)
{
    // The program name is skipped; any listed word anywhere among the rest counts.
    const QStringList given = arguments.mid(1);
    return std::any_of(std::begin(Commands), std::end(Commands), [&](const QString &c) { return given.contains(c); });
}

bool Command_Draws(const QStringList &arguments)
{
    // Only the presence of --pdf is tested here; Run_Command later refuses --pdf with any command
    // but --sheet.
    return Is_Command(arguments) && arguments.mid(1).contains(QStringLiteral("--pdf"));
}

int Run_Command(const QStringList &arguments, QIODevice &out, QIODevice &err, const QString &lecturer)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption items(QStringLiteral("items"));
    // --sheet and --void carry a value, the group and the student's name, which is why the sheet
    // needs only two positionals.
    const QCommandLineOption sheet(QStringLiteral("sheet"), {}, QStringLiteral("group"));
    const QCommandLineOption verify(QStringLiteral("verify"));
    const QCommandLineOption void_run(QStringLiteral("void"), {}, QStringLiteral("name"));
    const QCommandLineOption reason(QStringLiteral("reason"), {}, QStringLiteral("text"));
    const QCommandLineOption tests_only(QStringLiteral("tests-only"));
    const QCommandLineOption group(QStringLiteral("group"), {}, QStringLiteral("group"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("date"));
    const QCommandLineOption to(QStringLiteral("to"), {}, QStringLiteral("date"));
    const QCommandLineOption lists(QStringLiteral("lists"), {}, QStringLiteral("folder"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("file"));
    const QCommandLineOption lecturer_name(QStringLiteral("lecturer"), {}, QStringLiteral("name"));
    parser.addOptions({help, version, csv, items, sheet, verify, void_run, reason, tests_only, group, from, to, lists,
                       pdf, lecturer_name});
    // parse() returns errors instead of exiting, so they can be printed in Russian with the usage.
    if (!parser.parse(arguments))
        return Bad(err, Parse_Error(parser));
    // --help and --version are answered before any other check, even before a bad mix of commands.
    if (parser.isSet(help)) {
        Say(out, QString::fromUtf8(Usage));
        return 0;
    }
    if (parser.isSet(version)) {
        Say(out, QStringLiteral("Zarent_Journal %1\n").arg(QStringLiteral(ZARENT_VERSION)));
        return 0;
    }
    // Exactly one command must be given; e.g. --csv --items counts 2 and is refused with exit 2.
    const int commands = int(parser.isSet(csv)) + int(parser.isSet(items)) + int(parser.isSet(sheet))
        + int(parser.isSet(verify)) + int(parser.isSet(void_run));
    if (commands != 1)
        return Bad(err, QStringLiteral("Укажите одно из: --csv, --items, --sheet, --verify, --void."));
    // The parser keeps every occurrence of an option and value() returns the last one, so a repeat
    // is refused rather than silently resolved.
    for (const QCommandLineOption *o : {&sheet, &void_run, &reason, &group, &from, &to, &lists, &pdf, &lecturer_name})
        if (parser.values(*o).size() > 1)
            return Bad(err, QStringLiteral("Ключ --%1 указан дважды.").arg(o->names().first()));
    const bool is_sheet = parser.isSet(sheet);
    // --void is handled first: Void_Command does its own option checks, and --reason belongs only
    // to it.
    if (parser.isSet(void_run))
        return Void_Command(parser, parser.value(void_run), parser.value(reason), out, err);
    if (parser.isSet(reason))
        return Bad(err, QStringLiteral("Ключ --reason применяется только с --void."));
    // The sheet has its own options; the filters belong to the other commands.
    const std::vector<const QCommandLineOption *> sheet_only{&lists, &pdf, &lecturer_name};
    const std::vector<const QCommandLineOption *> filters_only{&tests_only, &group, &from, &to};
    // With --sheet the filters are refused, and with the other commands the sheet options are;
    // e.g. --csv --pdf x.pdf gives exit 2.
    for (const QCommandLineOption *o : is_sheet ? filters_only : sheet_only)
        if (parser.isSet(*o))
            return Bad(err, QStringLiteral("Ключ --%1 здесь не применяется.").arg(o->names().first()));
    // --verify takes neither kind of option.
    if (parser.isSet(verify))
        for (const QCommandLineOption *o : filters_only)
            if (parser.isSet(*o))
                return Bad(err, QStringLiteral("Ключ --%1 здесь не применяется.").arg(o->names().first()));
    // --items already selects tests only through the filter below, so --tests-only is refused for
    // it.
    if (parser.isSet(items) && parser.isSet(tests_only))
        return Bad(err,
                   QStringLiteral("Ключ --tests-only здесь не применяется: анализ вопросов идёт только по тестам."));
    const QStringList positional = parser.positionalArguments();
    // --sheet expects DATE then DIR, and every other command only DIR, so the folder is always the
    // last positional.
    if (positional.size() != (is_sheet ? 2 : 1))
        return Bad(err,
                   is_sheet ? QStringLiteral("После --sheet ГРУППА нужны дата и папка с протоколами.")
                            : QStringLiteral("Нужна ровно одна папка с протоколами."));
    const QString folder = positional.last();

    if (parser.isSet(verify)) {
        // Unlike Load, this path prints no file problems on err. Only problems marked Integrity
        // are listed, on out, and any one of them makes the exit code 1.
        const std::optional<Journal> journal = Load_Folder(folder);
        if (!journal->Folder_Error.isEmpty())
            return Failed(err, journal->Folder_Error);
        int found = 0;
        for (const Problem &p : journal->Problems)
            if (p.Integrity) {
                ++found;
                Say(out, QStringLiteral("%1: %2\n").arg(p.File, p.Reason));
            }
        return found ? 1 : 0;
    }

    if (is_sheet) {
        const QString wanted = parser.value(sheet);
        const QDate day = Parse_Date(positional.first());
        if (!day.isValid())
            return Failed(err, Date_Error(positional.first()));
        const std::optional<Journal> journal = Load(folder, err);
        if (!journal)
            return 1;
        // Without --lists, the lists come from a folder of that name in the report folder's
        // parent.
        const QString lists_folder =
            parser.isSet(lists) ? parser.value(lists) : QDir(Data_Folder_Of(folder)).filePath(QStringLiteral("Списки"));
        const zp::Result<QStringList> listed = Read_Sheet_List(lists_folder, wanted);
        // A group that took tests without a list still gets its sheet; a group that is
        // neither listed nor in the protocols is a mistyped name.
        if (!listed && !Has_Group(*journal, wanted))
            return Failed(err, listed.Message() + u' ' + Unknown_Group(*journal, wanted));
        if (!listed)
            Say(err, listed.Message() + QStringLiteral(" Ведомость — только по протоколам.\n"));
        // An unread list becomes an empty list, so the rows then come only from students who took
        // a test that day.
        const Group_Sheet made = Make_Group_Sheet(*journal, wanted, day, listed ? listed.Value() : QStringList());
        if (!parser.isSet(pdf)) {
            out.write(Sheet_Csv(*journal, made));
            return 0;
        }
        // The sheet's header comes from the configuration in the data folder. Its lecturer is the
        // --lecturer value, else the name the caller passed.
        const zp::Result<Sheet_Header> config = Read_Sheet_Config(Data_Folder_Of(folder));
        if (!config)
            return Failed(err, config.Message());
        Sheet_Header header = config.Value();
        header.Lecturer = parser.isSet(lecturer_name) ? parser.value(lecturer_name) : lecturer;
        const zp::Result<void> written = Write_Sheet_Pdf(*journal, made, header, parser.value(pdf));
        return written ? 0 : Failed(err, written.Message());
    }

    Filter filter;
    filter.Modes = parser.isSet(tests_only) || parser.isSet(items) ? Mode_Filter::Tests : Mode_Filter::All;
    if (parser.isSet(group))
        filter.Group = parser.value(group);
    // Both bounds are parsed the same way. A bad date is an argument error (exit 2), while --from
    // after --to below is a failed command (exit 1).
    for (auto [option, bound] : {std::pair{&from, &filter.From}, std::pair{&to, &filter.To}}) {
        if (!parser.isSet(*option))
            continue;
        const QDate day = Parse_Date(parser.value(*option));
        if (!day.isValid())
            return Bad(err, Date_Error(parser.value(*option)));
        *bound = day;
    }
    if (filter.From && filter.To && *filter.From > *filter.To)
        return Failed(err,
                      QStringLiteral("Начало периода (--from %1) позже его конца (--to %2).")
                          .arg(filter.From->toString(QStringLiteral("dd.MM.yyyy")),
                               filter.To->toString(QStringLiteral("dd.MM.yyyy"))));

    const std::optional<Journal> journal = Load(folder, err);
    if (!journal)
        return 1;
    // A group absent from the protocols is refused instead of producing an empty CSV.
    if (filter.Group && !Has_Group(*journal, *filter.Group))
        return Failed(err, Unknown_Group(*journal, *filter.Group));
    const std::vector<uint32_t> runs = Select_Runs(*journal, filter);
    // The CSV bytes go to out as they are, byte-order mark included.
    out.write(parser.isSet(items) ? Items_Csv(Item_Analysis(*journal, runs)) : Journal_Csv(*journal, runs));
    return 0;
}

std::optional<QString> Window_Folder(const QStringList &arguments, QIODevice &err)
{
    QCommandLineParser parser;
    // No options are declared here, so any key makes parse fail and the window accepts only a
    // folder.
    if (!parser.parse(arguments)) {
        Bad(err, Parse_Error(parser));
        return std::nullopt;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        Bad(err, QStringLiteral("Можно указать только одну папку с протоколами."));
        return std::nullopt;
    }
    // value(0) gives an empty string when no folder was given.
    return folders.value(0);
}

} // namespace jr
