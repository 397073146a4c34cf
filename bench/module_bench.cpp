// The module window's costs: building it with all its pictures, and the handlers a student
// triggers most (a crank step, a marker click, an answer press with its record written).
#include "module_run.h"
#include "vt_ring_form.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One static parent for every module window the benchmarks create; it lives until the program
// ends.
QWidget *Owner()
{
    static QWidget owner;
    return &owner;
}

// Builds a module window and shows it with a training record. The three texts are declared before
// record because record keeps pointers into them, so they must be initialized first and must
// outlive it.
struct Run {
    QByteArray name = zp::To_Cp1251(u"Замеров Павел");
    QByteArray group = zp::To_Cp1251(u"Группа 1");
    QByteArray date = zp::To_Cp1251(zp::Today_Short_Date());
    TPup_Data record{name.constData(), group.constData(), date.constData(), ZARENT_REGIM_TRAINING};
    Run()
    {
        vt::Create_Module(Owner());
        vt::Show_Module(&record);
    }
    // Deletes the window through the module, so each benchmark starts with a fresh one.
    ~Run() { delete vt::Loaded_Module()->Vt_Ring_f.data(); }
    vt::Run_Controller &R() const { return vt::Loaded_Module()->Run; }
};

void Create_Window(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(vt::Create_Module(Owner()));
        // The deletion is untimed, so only Create_Module is measured.
        state.PauseTiming();
        delete vt::Loaded_Module()->Vt_Ring_f.data();
        state.ResumeTiming();
    }
}
BENCHMARK(Create_Window)->Unit(benchmark::kMillisecond);

void Crank_Step(benchmark::State &state)
{
    Run run;
    run.R().Select_Scheme();
    // Select_Scheme runs at least once, then again until scheme 3 is current.
    while (run.R().State().Sch_Num != 3)
        run.R().Select_Scheme();
    // Every step of the 4-stroke cycle in turn, head changes included.
    for (auto _ : state)
        run.R().Spin(3);
}
BENCHMARK(Crank_Step)->Unit(benchmark::kMicrosecond);

void Marker_Click(benchmark::State &state)
{
    Run run;
    while (run.R().State().Diag_Num != 4)
        run.R().Select_Diagram();
    for (auto _ : state) {
        run.R().Mark(4, 40);
        // Back_Step runs untimed after each click, so only Mark is measured.
        state.PauseTiming();
        run.R().Back_Step();
        state.ResumeTiming();
    }
}
BENCHMARK(Marker_Click)->Unit(benchmark::kMicrosecond);

void Answer_Press(benchmark::State &state)
{
    Run run;
    for (auto _ : state)
        run.R().Answer();
}
BENCHMARK(Answer_Press)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zp::Setup_Fonts();
    zp::seam::Enable();
    // Any files the module writes land in this temporary folder, which is removed at the end of
    // main.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
