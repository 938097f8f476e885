// Push button (TsButton) and the bitmap button of the message box (TsBitBtn).
// With a usable skin each paints itself from its section into its cache
// bitmap (background, BORDERSMASK in the state's image, caption, focus
// dots, disabled look) and fades between its normal and hot looks.
#pragma once

#include "skin/controls/sCachedControl.h"
#include "skin/controls/sFade.h"

#include <QPushButton>
#include <QRegion>

namespace tarnlok {

// What the button's cache shows.
struct TsButtonLook {
    int state = -1;
    bool textHot = false, focused = false, enabled = false;
    QString text;
    QSize size;
    QFont font;
    bool operator==(const TsButtonLook&) const = default;
};

class TsButton : public TsCachedControl<QPushButton, TsButtonLook>, public TsFadeOwner {
public:
    explicit TsButton(TComponent* owner = nullptr);
    ~TsButton() override;
    std::string ClassName() const override { return "TsButton"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;
    void SetParentComponent(TComponent* parent) override;

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // A non-zero result closes the button's form with it when clicked.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Pressed by Enter (Default) or Escape (Cancel) anywhere in the form.
    void SetDefault(bool value);
    void SetCancel(bool value);
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

    // Shown pressed for as long as it is set.
    void SetDown(bool value);
    // Distance of the focus dots from the caption.
    void SetFocusMargin(int margin);

    // The look due now: 2 pressed, 1 hot (or the highlighted Enter button), 0 normal.
    int ButtonState() const;
    // This is the window's Enter button and the focus is not on another push button.
    bool EnterHighlight() const;

    // TsFadeOwner
    QImage& FadeCache() override { return SkinData.CacheBmp; }
    void RepaintFadeCache() override;
    void DrawFadeFrame(const QImage& frame) override;
    void RepaintAfterFade() override;
    bool FadeOwnerGone() const override { return Destroying(); }
    // The last frame a fade showed.
    const QImage& LastFadeFrame() const { return fadeFrame_; }

protected:
    bool event(QEvent* e) override;
    void PaintControl(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The rectangle the caption is written in, before the move while down.
    virtual TsRect CaptionRect(const QFontMetrics& fm) const;
    // Whether the caption is written as enabled.
    virtual bool CaptionEnabled() const { return isEnabled(); }
    virtual bool CaptionShown() const { return true; }
    virtual unsigned CaptionFlags() const { return DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS; }

private:
    using Look = TsButtonLook;
    Look CurrentLook() const override;
    void PaintCache() override;
    void Clicked();
    void RegisterRoles();
    bool Fading() const { return FadeTimer() && FadeTimer()->Direction != 0; }
    // Starts a fade from the look on screen.
    void Fade(bool towardsNewLook);

    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
    bool downProp_ = false;
    int focusMargin_ = 1;
    bool rebuildShape_ = true;
    bool highlight_ = false;
    QImage fadeFrame_;
    QMetaObject::Connection focusWatch_;
    TNotifyEvent onClick_;
    TNotifyEvent onMouseEnter_;
    TNotifyEvent onMouseLeave_;
};

class TsBitBtn : public TsButton {
public:
    using TsButton::TsButton;
    std::string ClassName() const override { return "TsBitBtn"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;

    // -1 centres the caption; otherwise its distance from the edge.
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    void SetTextOffset(int offset);
    void SetShowCaption(bool show);

protected:
    TsRect CaptionRect(const QFontMetrics& fm) const override;
    bool CaptionEnabled() const override { return true; }
    bool CaptionShown() const override { return showCaption_; }
    unsigned CaptionFlags() const override;

private:
    int margin_ = -1;
    int textOffset_ = 0;
    bool showCaption_ = true;
};

}  // namespace tarnlok
