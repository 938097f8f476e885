// Times the frame skinner's repaint of the main window's whole picture
// (frame, caption bar, close button, caption text and client background):
//   - a full repaint, as after a resize or a skin change;
//   - a repaint on activation, which reuses the saved window background
//     (FORM asks for it) and so does not decode BLUE.JPG again;
//   - the repaint of the close button alone when the mouse moves onto it.
//
//   build/frame_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/qt/formfile.h"
#include "platform/qt/forms.h"
#include "skin/sSkinManager.h"
#include "skin/sSkinProvider.h"

using namespace tarnlok;

namespace {

const FormNode* FindNode(const FormNode& node, const std::string& name) {
    if (node.name == name) return &node;
    for (const auto& child : node.children)
        if (const FormNode* found = FindNode(child, name)) return found;
    return nullptr;
}

std::unique_ptr<TsSkinManager> manager;  // released before the application object goes
std::unique_ptr<TForm> form;
TsSkinProvider* provider = nullptr;

// The main window's frame: a 232 x 83 dialog with a close button, skinned
// by the built-in skin of the main window's description.
void Setup() {
    if (provider) return;
    const FormNode desc = ParseFormFile(QString(TARNLOK_SOURCE_DIR "/resources/forms/main.form"));
    const FormNode* node = FindNode(desc, "sSkinManager1");
    if (!node) {
        std::fprintf(stderr, "main.form has no sSkinManager1\n");
        std::exit(1);
    }
    manager = std::make_unique<TsSkinManager>();
    manager->BeginLoading();
    for (const auto& p : node->properties) manager->SetProperty(p.name, p.value);
    manager->EndLoading();
    manager->Loaded();
    form = std::make_unique<TForm>();
    form->SetBorderStyle(TFormBorderStyle::bsDialog);
    form->SetClientSize(232, 83);
    form->setWindowTitle("Tarnlok");
    provider = new TsSkinProvider(form.get());
    provider->BorderIcons = biSystemMenu;
    provider->Loaded();
    if (!provider->Skinned()) {
        std::fprintf(stderr, "the built-in skin did not load\n");
        std::exit(1);
    }
}

void BM_FullFrameRepaint(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        // A skin refresh forgets the saved background.
        TMessage m{SM_REFRESH, 0, 0, 0};
        provider->HandleSkinMessage(m);
        benchmark::DoNotOptimize(provider->FramePicture().constBits());
    }
}
BENCHMARK(BM_FullFrameRepaint)->Unit(benchmark::kMicrosecond);

void BM_RepaintWithSavedBackground(benchmark::State& state) {
    Setup();
    provider->FramePicture();
    for (auto _ : state) {
        TMessage m{SM_SETBGCHANGED, 0, 1, 0};
        provider->HandleSkinMessage(m);
        benchmark::DoNotOptimize(provider->FramePicture().constBits());
    }
}
BENCHMARK(BM_RepaintWithSavedBackground)->Unit(benchmark::kMicrosecond);

void BM_CloseButtonHover(benchmark::State& state) {
    Setup();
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
        QCoreApplication::sendEvent(form.get(), &e);
        benchmark::DoNotOptimize(provider->ButtonState(HTCLOSE));
    }
}
BENCHMARK(BM_CloseButtonHover)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);  // kept to the end: Qt's devices outlive main
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    provider = nullptr;
    form.reset();
    manager.reset();
    (void)app;
    return 0;
}
