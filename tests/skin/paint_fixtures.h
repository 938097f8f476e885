// Small helpers shared by the painting tests: 24-bit bitmaps filled with a
// colour, and pixel reads in 0x00BBGGRR form.
#pragma once

#include "skin/paint/sGraphUtils.h"

#include <QApplication>
#include <QImage>

#include <cstdint>

namespace paint_test {

// Text, fonts and timers need an application object; the first test that
// needs one makes it and it lives to the end of the run.
inline void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "skin_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: torn down among the statics at exit, the
    // application would outlive parts of Qt that its input devices need.
    new QApplication(argc, argv);
}

inline QImage Filled(int w, int h, tarnlok::TsColor c) {
    QImage img = tarnlok::MakeBitmap24(w, h);
    tarnlok::FillRect24(img, tarnlok::BitmapRect(w, h), c);
    return img;
}

inline tarnlok::TsColor Grey(int v) { return (v << 16) | (v << 8) | v; }

// The pixel at (x, y) as 0x00BBGGRR, read straight from the row bytes.
inline tarnlok::TsColor At(const QImage& img, int x, int y) {
    const std::uint8_t* p = img.constScanLine(y) + 3 * x;
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

inline int Channel(const QImage& img, int x, int y, int c) { return img.constScanLine(y)[3 * x + c]; }

}  // namespace paint_test
