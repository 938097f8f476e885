// Times full repaints from the skin, drawn the way the windows draw them:
//   - the main window's client area (232 x 83, page 0: the form's
//     background, the page control and its page, "Go", the action group
//     with its two radio buttons, the two labels);
//   - a message box (240 x 110: DIALOG over the whole box with its border
//     mask, the text, one "OK" button);
// and, to show its share, the decoding of BLUE.JPG that each of them
// repeats (big patterns stay compressed and are decoded at every draw),
// beside Qt's own JPEG reader as a peer.
//
//   build/paint_bench [--benchmark_repetitions=5] [--paint-save=DIR]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QRegion>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/qt/formfile.h"
#include "skin/sGraphUtils.h"
#include "skin/sPictures.h"
#include "skin/sSkinManager.h"

using namespace tarnlok;

namespace {

QByteArray ReadResource(const char* name) {
    QFile f(QString(TARNLOK_SOURCE_DIR "/resources/forms/skin/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", name);
        std::exit(1);
    }
    return f.readAll();
}

// The component node named `name` anywhere below `node`.
const FormNode* FindNode(const FormNode& node, const std::string& name) {
    if (node.name == name) return &node;
    for (const auto& child : node.children)
        if (const FormNode* found = FindNode(child, name)) return found;
    return nullptr;
}

// The built-in skin, loaded into the tables by the skin manager of the main
// window's description, as the program does at start-up.
std::unique_ptr<TsSkinManager> manager;  // released before the application object goes

void LoadSkin() {
    if (manager) return;
    const FormNode form = ParseFormFile(QString(TARNLOK_SOURCE_DIR "/resources/forms/main.form"));
    const FormNode* node = FindNode(form, "sSkinManager1");
    if (!node) {
        std::fprintf(stderr, "main.form has no sSkinManager1\n");
        std::exit(1);
    }
    manager = std::make_unique<TsSkinManager>();
    manager->BeginLoading();
    for (const auto& p : node->properties) manager->SetProperty(p.name, p.value);
    manager->EndLoading();
    manager->Loaded();
    if (GetSkinIndex("FORM") < 0 || BigPatternTable().empty() || ActiveMasterBitmap().isNull()) {
        std::fprintf(stderr, "the built-in skin did not load\n");
        std::exit(1);
    }
}

QFont WindowFont() {
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    return f;
}

// A windowed control: its cache, painted over what lies behind it.
QImage Button(const TsParentInfo& parent, QPoint pos, int w, int h, const QString& caption) {
    const int i = GetSkinIndex("BUTTON");
    QImage cache = MakeBitmap24(w, h);
    PaintSection(i, "BUTTON", parent, cache, pos, BitmapRect(w, h), 0);
    QRegion region(0, 0, w, h);
    const int mask = GetMaskIndex(i, "BUTTON", "BORDERSMASK");
    if (mask >= 0) PaintBordersWithRegion(cache, region, true, 0, MaskTable()[mask]);
    QPainter p(&cache);
    p.setFont(WindowFont());
    TsRect r = MakeRect(1, (h - 13) / 2, w - 1, (h - 13) / 2 + 13);
    WriteTextEx(p, caption, true, false, i, DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS, r);
    return cache;
}

QImage RadioButton(const TsParentInfo& parent, QPoint pos, int w, int h, const QString& caption, bool checked) {
    const int i = GetSkinIndex("RADIOBUTTON");
    QImage cache = MakeBitmap24(w, h);
    PaintItem(i, "RADIOBUTTON", parent, cache, pos, 0, true);
    const int glyph = GetMaskIndex(i, "RADIOBUTTON", checked ? "GLYPHCHECKED" : "GLYPHUNCHECKED");
    if (glyph >= 0) DrawSkinGlyph(cache, QPoint(0, (h - 13) / 2), 0, MaskTable()[glyph], 1);
    QPainter p(&cache);
    p.setFont(WindowFont());
    TsRect r = MakeRect(20, 0, w - 2, h);
    WriteTextEx(p, caption, true, false, i, DT_VCENTER | DT_SINGLELINE, r);
    return cache;
}

QImage PaintMainClientArea() {
    const int w = 232, h = 83;
    // The form's background under the client area.
    QImage form = MakeBitmap24(w, h);
    PaintSection(GetSkinIndex("FORM"), "FORM", TsParentInfo{}, form, QPoint(0, 0), BitmapRect(w, h), 0);
    // The page control and, on its cache, the active page.
    QImage page = MakeBitmap24(w, h);
    PaintItem(GetSkinIndex("PAGECONTROL"), "PAGECONTROL", TsParentInfo{&form, 0, 0, true}, page, QPoint(0, 0), 0,
              false);
    PaintItem(GetSkinIndex("TABSHEET"), "TABSHEET", TsParentInfo{&page, 0, 0, true}, page, QPoint(0, 0), 0, false);
    const TsParentInfo onPage{&page, 0, 0, true};
    const QImage go = Button(onPage, QPoint(8, 8), 97, 47, "Go");
    // The action group: background, frame, caption, then its radio buttons.
    const int g = GetSkinIndex("GROUPBOX");
    QImage group = MakeBitmap24(105, 54);
    PaintSection(g, "GROUPBOX", onPage, group, QPoint(112, 1), BitmapRect(105, 54), 0);
    const int frame = GetMaskIndex(g, "GROUPBOX", "BORDERSMASK");
    if (frame >= 0) {
        // The frame line stops behind the caption: its area is kept and put back.
        const QImage under = group.copy(6, 0, 44, 13);
        PaintBorders(group, MakeRect(0, 6, 105, 54), false, 0, MaskTable()[frame], TsParentInfo{});
        CopyRect24(group, 6, 0, under, 0, 0, 44, 13);
    }
    {
        QPainter p(&group);
        p.setFont(WindowFont());
        TsRect r = MakeRect(8, 0, 48, 13);
        WriteTextEx(p, "Action", true, false, g, DT_CENTER | DT_NOPREFIX, r);
    }
    const TsParentInfo inGroup{&group, 0, 0, true};
    const QImage encrypt = RadioButton(inGroup, QPoint(8, 16), 89, 17, "Encrypt", true);
    const QImage decrypt = RadioButton(inGroup, QPoint(8, 34), 89, 17, "Decrypt", false);
    CopyRect24(group, 8, 16, encrypt, 0, 0, 89, 17);
    CopyRect24(group, 8, 34, decrypt, 0, 0, 89, 17);
    // Windowless labels are written on the page; the windowed controls'
    // caches are copied over it as the screen would show them.
    {
        QPainter p(&page);
        p.setFont(WindowFont());
        p.setPen(Qt::black);
        TsRect version = MakeRect(8, 58, 103, 71);
        WriteTextEx(p, "Tarnlok version 1.0", true, false, -1, DT_LEFT, version);
        TsRect about = MakeRect(188, 58, 216, 71);
        WriteTextEx(p, "About", true, false, -1, DT_LEFT, about);
    }
    CopyRect24(page, 8, 8, go, 0, 0, 97, 47);
    CopyRect24(page, 112, 1, group, 0, 0, 105, 54);
    benchmark::DoNotOptimize(page.constBits());
    return page;
}

QImage PaintMessageBox() {
    const int w = 240, h = 110;
    const int d = GetSkinIndex("DIALOG");
    QImage box = MakeBitmap24(w, h);
    PaintItem(d, "DIALOG", TsParentInfo{}, box, QPoint(0, 0), 1, false);
    {
        QPainter p(&box);
        p.setFont(WindowFont());
        TsRect r = MakeRect(60, 16, 224, 48);
        WriteTextEx(p, "Wrong password...", true, false, d, DT_WORDBREAK | DT_EXPANDTABS, r);
    }
    const QImage ok = Button(TsParentInfo{&box, 0, 0, true}, QPoint(82, 70), 75, 23, "OK");
    CopyRect24(box, 82, 70, ok, 0, 0, 75, 23);
    benchmark::DoNotOptimize(box.constBits());
    return box;
}

void BM_MainWindowClientArea(benchmark::State& state) {
    LoadSkin();
    for (auto _ : state) PaintMainClientArea();
}
BENCHMARK(BM_MainWindowClientArea)->Unit(benchmark::kMicrosecond);

void BM_MessageBox(benchmark::State& state) {
    LoadSkin();
    for (auto _ : state) PaintMessageBox();
}
BENCHMARK(BM_MessageBox)->Unit(benchmark::kMicrosecond);

void BM_DecodeBlueJpg(benchmark::State& state) {
    const QByteArray blue = ReadResource("BLUE.JPG");
    for (auto _ : state) {
        QImage img = DecodeJpeg(blue);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DecodeBlueJpg)->Unit(benchmark::kMicrosecond);

// Peer: Qt's own JPEG reader on the same file.
void BM_DecodeBlueJpgQtReader(benchmark::State& state) {
    const QByteArray blue = ReadResource("BLUE.JPG");
    for (auto _ : state) {
        QImage img = QImage::fromData(blue, "JPG");
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DecodeBlueJpgQtReader)->Unit(benchmark::kMicrosecond);

// The fill of the two windows without any picture decoding: the same
// scenes with the big pattern's table entries emptied (the colour layer
// takes their place).
void BM_MainWindowClientAreaWithoutDecode(benchmark::State& state) {
    LoadSkin();
    const auto patterns = BigPatternTable();
    BigPatternTable().clear();
    for (auto _ : state) PaintMainClientArea();
    BigPatternTable() = patterns;
}
BENCHMARK(BM_MainWindowClientAreaWithoutDecode)->Unit(benchmark::kMicrosecond);

void BM_MessageBoxWithoutDecode(benchmark::State& state) {
    LoadSkin();
    const auto patterns = BigPatternTable();
    BigPatternTable().clear();
    for (auto _ : state) PaintMessageBox();
    BigPatternTable() = patterns;
}
BENCHMARK(BM_MessageBoxWithoutDecode)->Unit(benchmark::kMicrosecond);

// One fade frame of the "Go" button.
void BM_FadeFrame(benchmark::State& state) {
    const QImage a = MakeBitmap24(97, 47), b = MakeBitmap24(97, 47);
    for (auto _ : state) {
        QImage m = Mix(a, b, 153);
        benchmark::DoNotOptimize(m.constBits());
    }
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // --paint-save=DIR writes the two painted scenes as PNG files to look at.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--paint-save=", 0) != 0) continue;
        const QString dir = QString::fromStdString(arg.substr(13));
        LoadSkin();
        PaintMainClientArea().save(dir + "/main-client.png");
        PaintMessageBox().save(dir + "/message-box.png");
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    manager.reset();
    return 0;
}
