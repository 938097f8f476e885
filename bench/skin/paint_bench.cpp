// Times full repaints of the program's own windows from the built-in skin:
//   - the main window's client area (232 x 83), page by page: 0 the start
//     page ("Go", the action group, the two labels), 1 the password page,
//     2 the progress page;
//   - the message box "Wrong password..." as ShowMessageBox builds it
//     (without its modal loop): the whole box with its frame, and its
//     client area alone.
// Before every repaint a skin refresh tells every window and control to
// forget its cache, so that each layer is painted anew; the window is then
// rendered into an image the way the screen gets it. Only the rendering is
// timed.
//
// Big patterns stay compressed and are decoded at every draw. To show that
// share, DecodeJpeg is wrapped at link time: each repaint counts the
// decodes of BLUE.JPG it makes ("decodes") and the processor time spent in
// them ("decode_cpu_us", comparable with the CPU column). BLUE.JPG is also
// decoded on its own, and by Qt's JPEG reader as a peer; decodes x the lone
// decode time / the repaint time is the decode's share.
//
//   build/paint_bench [--benchmark_repetitions=5] [--paint-save=DIR]
// With QT_SCALE_FACTOR=2 in the environment the windows are painted for a
// screen of device pixel ratio 2.
// On a busy machine the CPU column is the steadier one, and
// --benchmark_enable_random_interleaving=true spreads the disturbance
// evenly over the benchmarks.
#include "bench/skin/bench_program.h"
#include "skin/link/sCommonData.h"
#include "skin/paint/sGraphUtils.h"
#include "skin/model/sPictures.h"
#include "skin/sSkinManager.h"
#include "ui/main.h"
#include "ui/sDialogs.h"

#include <time.h>

#include <QFile>
#include <QImage>
#include <QRegion>
#include <QSizeF>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tarnlok;

namespace {

// Where the patterns' compressed BLUE.JPG lie in the skin tables.
std::vector<const char*> bluePatterns;
long long blueDecodes = 0;
double blueDecodeSeconds = 0;  // processor time of this thread, as the CPU column

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// The linker sends every call of DecodeJpeg from outside its own file here
// (--wrap, see CMakeLists.txt).
QImage RealDecodeJpeg(const QByteArray& data) __asm__("__real__ZN7tarnlok10DecodeJpegERK10QByteArray");
QImage WrappedDecodeJpeg(const QByteArray& data) __asm__("__wrap__ZN7tarnlok10DecodeJpegERK10QByteArray");

QImage WrappedDecodeJpeg(const QByteArray& data) {
    const bool blue = std::find(bluePatterns.begin(), bluePatterns.end(), data.constData()) != bluePatterns.end();
    if (!blue) return RealDecodeJpeg(data);
    const double start = ThreadCpuSeconds();
    QImage image = RealDecodeJpeg(data);
    blueDecodeSeconds += ThreadCpuSeconds() - start;
    ++blueDecodes;
    return image;
}

namespace {

ProgramWindows* windows = nullptr;

QByteArray BlueJpg() {
    // The built-in skin's own copy.
    QFile f(":/forms/skin/BLUE.JPG");
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the built-in BLUE.JPG\n");
        std::exit(1);
    }
    return f.readAll();
}

void FindBluePatterns() {
    const QByteArray blue = BlueJpg();
    for (const TsBigPatternInfo& p : BigPatternTable())
        if (p.Image == blue) bluePatterns.push_back(p.Image.constData());
    if (bluePatterns.empty()) {
        std::fprintf(stderr, "BLUE.JPG is not among the skin's big patterns\n");
        std::exit(1);
    }
}

// Renders `area` of the window (window coordinates) into `image`, which
// has its size.
void Render(TForm& form, const QRect& area, QImage& image) {
    form.render(&image, QPoint(0, 0), QRegion(area));
}

// An image for `area` of the window with as many pixels as its screen shows
// (QT_SCALE_FACTOR=2 gives twice as many each way).
QImage ScreenImage(TForm& form, const QRect& area) {
    const qreal ratio = form.devicePixelRatio();
    QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage RenderAfterRefresh(TForm& form, const QRect& area) {
    TsSkinManager::Broadcast(SM_REFRESH);
    QImage image = ScreenImage(form, area);
    Render(form, area, image);
    return image;
}

void TimeRepaints(benchmark::State& state, TForm& form, const QRect& area) {
    // The window's first paint polishes it. The skin draws BLUE.JPG in every
    // window, so a repaint without a decode means the wrap is not in place.
    blueDecodes = 0;
    RenderAfterRefresh(form, area);
    if (blueDecodes == 0) {
        state.SkipWithError("a repaint counted no decode of BLUE.JPG");
        return;
    }
    QImage image = ScreenImage(form, area);
    long long decodes = 0;
    double decodeSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TsSkinManager::Broadcast(SM_REFRESH);
        blueDecodes = 0;
        blueDecodeSeconds = 0;
        state.ResumeTiming();
        Render(form, area, image);
        benchmark::DoNotOptimize(image.constBits());
        decodes += blueDecodes;
        decodeSeconds += blueDecodeSeconds;
    }
    state.counters["decodes"] = benchmark::Counter(static_cast<double>(decodes), benchmark::Counter::kAvgIterations);
    state.counters["decode_cpu_us"] = benchmark::Counter(decodeSeconds * 1e6, benchmark::Counter::kAvgIterations);
}

QRect ClientRect(TForm& form) { return form.ClientArea()->geometry(); }

void BM_MainWindowClientArea(benchmark::State& state) {
    TMainForm& main = *windows->mainForm;
    main.ShowPage(static_cast<int>(state.range(0)));
    TimeRepaints(state, main, ClientRect(main));
    main.ShowPage(0);
}
BENCHMARK(BM_MainWindowClientArea)->ArgName("page")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

std::unique_ptr<TsMessageForm> WrongPasswordBox() {
    auto box = MakeMessageBox("Wrong password...", MessageKind::Warning, ButtonSet(mbOK), 0);
    box->show();
    return box;
}

void BM_MessageBox(benchmark::State& state) {
    auto box = WrongPasswordBox();
    TimeRepaints(state, *box, box->rect());
}
BENCHMARK(BM_MessageBox)->Unit(benchmark::kMicrosecond);

void BM_MessageBoxClientArea(benchmark::State& state) {
    auto box = WrongPasswordBox();
    TimeRepaints(state, *box, ClientRect(*box));
}
BENCHMARK(BM_MessageBoxClientArea)->Unit(benchmark::kMicrosecond);

void BM_DecodeBlueJpg(benchmark::State& state) {
    const QByteArray blue = BlueJpg();
    for (auto _ : state) {
        QImage img = DecodeJpeg(blue);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DecodeBlueJpg)->Unit(benchmark::kMicrosecond);

// Peer: Qt's own JPEG reader on the same file.
void BM_DecodeBlueJpgQtReader(benchmark::State& state) {
    const QByteArray blue = BlueJpg();
    for (auto _ : state) {
        QImage img = QImage::fromData(blue, "JPG");
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DecodeBlueJpgQtReader)->Unit(benchmark::kMicrosecond);

// One fade frame of the "Go" button, at the main window's scale.
void BM_FadeFrame(benchmark::State& state) {
    const int scale = PaintScale(windows->mainForm->devicePixelRatio());
    const QImage a = MakeBitmap24(97, 47, scale), b = MakeBitmap24(97, 47, scale);
    for (auto _ : state) {
        QImage m = Mix(a, b, 153);
        benchmark::DoNotOptimize(m.constBits());
    }
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMicrosecond);

// --paint-save=DIR: the repaints as PNG files, to look at.
void SavePaints(const QString& dir) {
    TMainForm& main = *windows->mainForm;
    for (int page = 0; page <= 2; ++page) {
        main.ShowPage(page);
        RenderAfterRefresh(main, ClientRect(main)).save(dir + QString("/main-client-page%1.png").arg(page));
    }
    main.ShowPage(0);
    auto box = WrongPasswordBox();
    RenderAfterRefresh(*box, box->rect()).save(dir + "/message-box.png");
}

}  // namespace

int main(int argc, char** argv) {
    windows = &bench::StartProgramForBenchmarks(argc, argv);
    FindBluePatterns();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--paint-save=", 0) != 0) continue;
        SavePaints(QString::fromStdString(arg.substr(13)));
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return bench::RunBenchmarks(argc, argv);
}
