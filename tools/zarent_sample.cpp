// Fills a Report folder with sample protocols for trying the journal:
//   Zarent_Sample LISTS_FOLDER REPORT_FOLDER [--seed N] [--today dd.MM.yyyy]
#include "protocol.h"
#include "sample_protocols.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Начальное число случайных ответов."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("Сегодняшний день (ДД.ММ.ГГГГ)."),
                                   QStringLiteral("date"));
    parser.addOptions({seed, today});
    parser.addPositionalArgument(QStringLiteral("lists"), QStringLiteral("Папка списков групп."));
    parser.addPositionalArgument(QStringLiteral("report"), QStringLiteral("Папка протоколов."));
    parser.addHelpOption();
    parser.process(app);
    const QStringList folders = parser.positionalArguments();
    // An unparseable --today text gives an invalid QDate, which the check below rejects; without
    // the option the current date is used.
    const QDate day = parser.isSet(today) ? QDate::fromString(parser.value(today), QStringLiteral("dd.MM.yyyy"))
                                          : QDate::currentDate();
    bool seed_ok = false;
    // The option's default "1" makes this parse succeed when --seed is absent; text that is not an
    // unsigned number leaves seed_ok false.
    const unsigned seed_value = parser.value(seed).toUInt(&seed_ok);
    // Exactly two positional folders (lists, then report) are required; any bad input prints the
    // help text and exits with 2.
    if (folders.size() != 2 || !day.isValid() || !seed_ok) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    // Only vt::Protocol_Error is caught here, turning into exit code 1; on success the written
    // file count is printed.
    try {
        const int files = sample::Write_Sample(folders[0], folders[1], day, seed_value);
        std::printf("Образцы протоколов: %d в %s\n", files, qPrintable(folders[1]));
    } catch (const vt::Protocol_Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
