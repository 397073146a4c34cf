// The module window's costs: building it with all its pictures, and the handlers a student
// triggers most (a crank step, a marker click, an answer press with its record written).
#include "module_run.h"
#include "vars.h"
#include "vt_ring_form.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QWidget *Owner()
{
    static QWidget owner;
    return &owner;
}

struct Run {
    QByteArray name = zp::toCp1251(u"Замеров Павел");
    QByteArray group = zp::toCp1251(u"Группа 1");
    QByteArray date = zp::toCp1251(zp::todayShortDate());
    TPup_Data record{name.constData(), group.constData(), date.constData(), ZARENT_REGIM_TRAINING};
    Run()
    {
        vt::V = vt::Vars{};
        vt::Create_Module(Owner());
        vt::Show_Module(&record);
    }
    ~Run()
    {
        delete vt::V.Vt_Ring_f.data();
        vt::V = vt::Vars{};
    }
    TVt_Ring_f *F() const { return vt::V.Vt_Ring_f; }
};

void Create_Window(benchmark::State &state)
{
    for (auto _ : state) {
        vt::V = vt::Vars{};
        benchmark::DoNotOptimize(vt::Create_Module(Owner()));
        state.PauseTiming();
        delete vt::V.Vt_Ring_f.data();
        state.ResumeTiming();
    }
}
BENCHMARK(Create_Window)->Unit(benchmark::kMillisecond);

void Crank_Step(benchmark::State &state)
{
    Run run;
    run.F()->But_Scheme_SelClick();
    while (vt::V.Sch_Num != 3)
        run.F()->But_Scheme_SelClick();
    // Every step of the 4-stroke cycle in turn, head changes included.
    for (auto _ : state)
        run.F()->SpinBtn1Click();
}
BENCHMARK(Crank_Step)->Unit(benchmark::kMicrosecond);

void Marker_Click(benchmark::State &state)
{
    Run run;
    while (vt::V.Diag_Num != 4)
        run.F()->But_Diag_SelClick();
    vt::TImage *m = run.F()->Diag_Markers[4][40];
    for (auto _ : state) {
        run.F()->i4_2_1Click(m);
        state.PauseTiming();
        run.F()->But_Back_StepClick();
        state.ResumeTiming();
    }
}
BENCHMARK(Marker_Click)->Unit(benchmark::kMicrosecond);

void Answer_Press(benchmark::State &state)
{
    Run run;
    for (auto _ : state)
        run.F()->But_AnswerClick();
}
BENCHMARK(Answer_Press)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zp::setupFonts();
    zp::seam::enable();
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
