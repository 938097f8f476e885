// Fading of a control between its normal and hot looks. The control keeps
// painting its cache bitmap as usual; while a fade runs, a window timer of
// the window thread shows mixes of the look the fade started from and the
// cache, one step per tick.
#pragma once

#include "skin/link/sCommonData.h"
#include "skin/paint/sGraphUtils.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <cstdint>

namespace tarnlok {

class TsFadeOwner;

class TsFadeTimer : public QObject {
    Q_OBJECT
public:
    TsFadeTimer();

    int Direction = 0;  // 0 idle, 1 towards the new look, 2 back
    TsFadeOwner* Owner = nullptr;
    std::int32_t Iterations = 0;
    std::int32_t FadeLevel = 0;
    QImage BmpFrom;  // the look when the fade started

    int Interval() const { return timer_.interval(); }
    void SetInterval(int ms) { timer_.setInterval(ms < 0 ? 0 : ms); }
    bool Enabled() const { return timer_.isActive(); }
    void Start() { timer_.start(); }
    void Stop() { timer_.stop(); }

    // One step of the fade; the timer calls it, tests may too.
    void Tick();

private:
    QTimer timer_;
};

// The part of a control that fades. The control implements the hooks; the
// fade logic lives here.
class TsFadeOwner {
public:
    TsFadeOwner() = default;
    virtual ~TsFadeOwner();
    TsFadeOwner(const TsFadeOwner&) = delete;
    TsFadeOwner& operator=(const TsFadeOwner&) = delete;

    // The running (or idle) fade timer, null before the first fade and after
    // a fade back has ended.
    TsFadeTimer* FadeTimer() const { return fadeTimer_; }

    // Starts a fade when the look changes: towards the new look when the
    // mouse enters, back when it leaves. The caller has already switched
    // the state that decides the look; the current cache is kept as the old
    // look and RepaintFadeCache() paints the new one. The interval is the
    // section's FadingIntervalIn in both directions.
    void StartFade(bool towardsNewLook, int intervalIn, int iterations);
    void StartFade(bool towardsNewLook, const TsSectionInfo& section) {
        StartFade(towardsNewLook, section.FadingIntervalIn, section.FadingIterations);
    }

    // What a control does on SM_STOPFADING: stops the fade, repaints itself
    // normally if the fade stopped short of level 0, and lets the timer go
    // once the current tick has finished.
    void HandleFadeEnd();

    // Delivers a private message of the fade to the control. The default
    // handles SM_STOPFADING with HandleFadeEnd().
    virtual void FadeMessage(unsigned message);

    // The control's cache bitmap, holding its current look.
    virtual QImage& FadeCache() = 0;
    // Repaints the cache with the look that is now due.
    virtual void RepaintFadeCache() = 0;
    // Shows one frame at (0, 0) on the control's window.
    virtual void DrawFadeFrame(const QImage& frame) = 0;
    // Repaints the control normally (from its cache).
    virtual void RepaintAfterFade() = 0;
    // True when the control is gone or being destroyed.
    virtual bool FadeOwnerGone() const { return false; }

private:
    TsFadeTimer* fadeTimer_ = nullptr;
};

}  // namespace tarnlok
