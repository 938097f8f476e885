// Times the frame skinner's repaint of the main window's whole picture
// (frame, caption bar, close button, caption text and client background):
//   - a full repaint, as after a resize or a skin change;
//   - a repaint on activation, which reuses the saved window background
//     (FORM asks for it) and so does not decode BLUE.JPG again;
//   - the repaint of the close button alone when the mouse moves onto it.
// The window is the program's own, made by start-up.
//
//   build/frame_bench [--benchmark_repetitions=5]
#include "bench/skin/bench_program.h"
#include "skin/frame/sSkinProvider.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <benchmark/benchmark.h>

using namespace tarnlok;

namespace {

TForm* form = nullptr;
TsSkinProvider* provider = nullptr;

void BM_FullFrameRepaint(benchmark::State& state) {
    for (auto _ : state) {
        // A skin refresh forgets the saved background.
        TMessage m{SM_REFRESH, 0, 0, 0};
        provider->HandleSkinMessage(m);
        benchmark::DoNotOptimize(provider->FramePicture().constBits());
    }
}
BENCHMARK(BM_FullFrameRepaint)->Unit(benchmark::kMicrosecond);

void BM_RepaintWithSavedBackground(benchmark::State& state) {
    provider->FramePicture();
    for (auto _ : state) {
        TMessage m{SM_SETBGCHANGED, 0, 1, 0};
        provider->HandleSkinMessage(m);
        benchmark::DoNotOptimize(provider->FramePicture().constBits());
    }
}
BENCHMARK(BM_RepaintWithSavedBackground)->Unit(benchmark::kMicrosecond);

void BM_CloseButtonHover(benchmark::State& state) {
    provider->FramePicture();
    static const auto* mouse = new QPointingDevice("bench mouse", 1, QInputDevice::DeviceType::Mouse,
                                                   QPointingDevice::PointerType::Generic,
                                                   QInputDevice::Capability::Position, 1, 3);
    const QPoint on = provider->ButtonRect(HTCLOSE).center(), off(40, 12);
    bool onButton = false;
    for (auto _ : state) {
        onButton = !onButton;
        const QPoint at = onButton ? on : off;
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier, mouse);
        QCoreApplication::sendEvent(form, &e);
        benchmark::DoNotOptimize(provider->ButtonState(HTCLOSE));
    }
}
BENCHMARK(BM_CloseButtonHover)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    form = bench::StartProgramForBenchmarks(argc, argv).mainForm.get();
    provider = &bench::ProviderOf(*form);
    return bench::RunBenchmarks(argc, argv);
}
