// Starts the launcher window program and the bare window program in turn, each many
// times, and compares the time from process start to the first shown window and the
// peak memory at that moment.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// One start: milliseconds from starting the process to its report line, and the peak memory in KiB
// that the child printed.
struct Sample {
    double Milliseconds;
    long long Peak_Kib;
};

// True only when the child's first line begins with "shown". False if it fails to start or if no
// whole line arrives, each wait for output giving up after 30 s. Standard error is forwarded, so
// the child's messages stay visible.
bool Run_Once(const QString &program, Sample &sample)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted())
        return false;
    // canReadLine needs the newline, and the output can arrive in several pieces.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return false;
    }
    // Taken before parsing and before the child exits, so its shutdown is not counted.
    sample.Milliseconds = clock.nsecsElapsed() / 1e6;
    const QList<QByteArray> words = process.readLine().trimmed().split(' ');
    sample.Peak_Kib = words.value(1).toLongLong();
    // Waits for the child to end, so the next start never runs beside it.
    process.waitForFinished();
    return words.value(0) == "shown";
}

// Sorts a copy and returns the element at size / 2: with 21 runs that is index 10, the exact
// middle. Needs at least one value.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString folder = QCoreApplication::applicationDirPath();
    const QString launcher = folder + QStringLiteral("/launcher_window_shown");
    const QString bare = folder + QStringLiteral("/launcher_bare_window");
    constexpr int Runs = 21;

    std::vector<double> launcher_times, bare_times, launcher_peaks, bare_peaks;
    // One start of each first, so that both find the libraries in the page cache.
    Sample sample{};
    if (!Run_Once(launcher, sample) || !Run_Once(bare, sample)) {
        out << "a program did not show its window\n";
        return 1;
    }
    for (int run = 0; run < Runs; ++run) {
        // Each round starts the launcher and then the bare window, so a change in machine load
        // during the loop falls on both.
        for (const auto &[program, times, peaks] :
             {std::tuple{launcher, &launcher_times, &launcher_peaks}, std::tuple{bare, &bare_times, &bare_peaks}}) {
            if (!Run_Once(program, sample)) {
                out << "a program did not show its window\n";
                return 1;
            }
            times->push_back(sample.Milliseconds);
            peaks->push_back(double(sample.Peak_Kib));
        }
    }

    const double launcher_ms = Median(launcher_times);
    const double bare_ms = Median(bare_times);
    const double launcher_mib = Median(launcher_peaks) / 1024;
    const double bare_mib = Median(bare_peaks) / 1024;
    out << Qt::fixed;
    out.setRealNumberPrecision(1);
    out << "QT_QPA_PLATFORM=" << qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(unset)")) << ", " << Runs
        << " starts each, medians\n";
    out << "                       start to shown   peak memory\n";
    // Pads the time column to 11 characters: 123.4 is five characters, so six spaces follow " ms".
    out << "launcher window        " << launcher_ms << " ms"
        << QString(11 - QString::number(launcher_ms, 'f', 1).size(), u' ') << launcher_mib << " MiB\n";
    out << "bare Qt window         " << bare_ms << " ms" << QString(11 - QString::number(bare_ms, 'f', 1).size(), u' ')
        << bare_mib << " MiB\n";
    out.setRealNumberPrecision(2);
    const double ratio = launcher_ms / bare_ms;
    const double extra = launcher_mib - bare_mib;
    out << "time ratio " << ratio << " (goal at most 1.30), memory above the bare window " << extra
        << " MiB (goal at most 10)\n";
    // Equality passes: 130 ms against 100 ms gives 1.30, which is within the goal. The exit code
    // is 0 either way.
    out << (ratio <= 1.3 && extra <= 10 ? "goal met\n" : "goal missed\n");
    return 0;
}
