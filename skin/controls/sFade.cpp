/*
 * Fades a control between two cached looks on a timer. StartFade copies the look on screen into
 * BmpFrom, has the owner repaint its cache, then ticks blend the two while FadeLevel steps up
 * (direction 1) or down (direction 2). A level past Iterations stops the timer. A level below zero
 * makes the owner free the timer through SM_STOPFADING.
 */
#include "skin/controls/sFade.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarnlok {

TsFadeTimer::TsFadeTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TsFadeTimer::Tick);
}

void TsFadeTimer::Tick() {
    if (!Owner || Owner->FadeOwnerGone() || QCoreApplication::closingDown()) {
        Direction = 0;
    } else if (FadeLevel > Iterations) {
        FadeLevel -= 1;
        Direction = 0;
    } else if (FadeLevel < 0) {
        Owner->FadeMessage(SM_STOPFADING);
    }
    // a = FadeLevel * 255 div Iterations; the frame shows 255 - a of the
    // first look.
    auto weight = [this] {
        // This runs only after Iterations != 0 is checked. With FadeLevel 2 of 5 Iterations, a is
        // 102 and the weight is 153.
        const int a = static_cast<int>(static_cast<long long>(FadeLevel) * 255 / Iterations);
        return static_cast<std::uint8_t>(std::clamp(255 - a, 0, 255));
    };
    switch (Direction) {
        case 1:
            if (Iterations != 0) Owner->DrawFadeFrame(Mix(BmpFrom, Owner->FadeCache(), weight()));
            FadeLevel += 1;
            break;
        case 2:
            if (Iterations != 0 && FadeLevel >= 0) Owner->DrawFadeFrame(Mix(Owner->FadeCache(), BmpFrom, weight()));
            FadeLevel -= 1;
            break;
        default:
            timer_.stop();
            break;
    }
}

TsFadeOwner::~TsFadeOwner() { delete fadeTimer_; }

void TsFadeOwner::StartFade(bool towardsNewLook, int intervalIn, int iterations) {
    if (!fadeTimer_) {
        fadeTimer_ = new TsFadeTimer;
        fadeTimer_->FadeLevel = towardsNewLook ? 1 : 0;
    }
    TsFadeTimer& t = *fadeTimer_;
    t.Owner = this;
    // The copy is taken before RepaintFadeCache, or both ends of the fade would be the new look.
    t.BmpFrom = FadeCache().copy();
    t.SetInterval(intervalIn);
    t.Iterations = iterations;
    // While a fade runs, Iterations is recomputed from the current level: at level 4 of 10, it
    // becomes 4 if the running fade heads to the new look and 6 if it heads back.
    if (t.Direction == 1)
        t.Iterations = t.FadeLevel;
    else if (t.Direction == 2)
        t.Iterations = iterations - t.FadeLevel;
    RepaintFadeCache();
    t.Direction = towardsNewLook ? 1 : 2;
    t.Start();
}

void TsFadeOwner::HandleFadeEnd() {
    TsFadeTimer* t = fadeTimer_;
    if (!t) return;
    t->Direction = 0;
    t->Stop();
    if (t->FadeLevel != 0) RepaintAfterFade();
    // The tick that sent the message is still running: let the timer go
    // when control returns to the event loop.
    fadeTimer_ = nullptr;
    // With Owner cleared, any further tick stops at once.
    t->Owner = nullptr;
    t->deleteLater();
}

void TsFadeOwner::FadeMessage(unsigned message) {
    if (message == SM_STOPFADING) HandleFadeEnd();
}

}  // namespace tarnlok
