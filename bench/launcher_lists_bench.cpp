// The launcher's name list with outsized group list files: loading 100 000 names, and
// repainting the list when a name is a line of a megabyte.
#include "sel_var_u.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Writes the bytes as the group file under the current folder, which main sets to a temporary one,
// so each benchmark replaces the same file.
void Write_Group_1(const QByteArray &bytes)
{
    QDir().mkpath(QStringLiteral("Списки"));
    QFile file(QStringLiteral("Списки/Группа 1.doc"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Clearing the selection first makes selecting item 0 a change on every call, not only on the
// first.
void Pick_Group_1(TSel_Var &window)
{
    window.GroupList->clearSelection();
    window.GroupList->item(0)->setSelected(true);
}

void BM_Load_100000_Names(benchmark::State &state)
{
    QByteArray bytes;
    // 100 000 lines of the form "Студент N" ending in CR LF, each converted to code page 1251.
    for (int i = 1; i <= 100000; ++i)
        bytes += zp::To_Cp1251(QStringLiteral("Студент %1\r\n").arg(i));
    Write_Group_1(bytes);
    TSel_Var window;
    window.L_Vt_RingClick();
    for (auto _ : state) {
        Pick_Group_1(window);
        benchmark::DoNotOptimize(window.NameList->count());
    }
}
BENCHMARK(BM_Load_100000_Names)->Unit(benchmark::kMillisecond);

void BM_Repaint_Megabyte_Line(benchmark::State &state)
{
    // One line of 1 << 20 = 1 048 576 identical bytes, then CR LF.
    Write_Group_1(QByteArray(1 << 20, '\xC0') + "\r\n");
    TSel_Var window;
    window.show();
    window.L_Vt_RingClick();
    Pick_Group_1(window);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.NameList->grab());
}
BENCHMARK(BM_Repaint_Megabyte_Line)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen unless the caller names a platform, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zp::Setup_Fonts();
    // The group files go to this folder, which is removed when site goes out of scope at the end
    // of main.
    QTemporaryDir site;
    QDir::setCurrent(site.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
