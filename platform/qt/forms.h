// Forms: fixed-size top-level windows built from a form description, with a
// client area of the given size, placement rules and modal showing.
#pragma once

#include "platform/qt/component.h"
#include "platform/qt/props.h"

#include <QDialog>
#include <QMargins>

class QAbstractButton;
class QPainter;

namespace tarnlok {

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                   mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10 };

enum class FormPosition { Designed, ScreenCenter, MainFormCenter, OwnerFormCenter };

// The kind of frame a form asks for. Forms are fixed-size, so only bsDialog
// and bsSingle are read from descriptions; a frame skinner reads the style
// to size the frame it draws.
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The window is the frame; the client area is a child widget of exactly the
// client size inside it. Controls are placed in the client area, so a
// skin can later draw the frame itself (set NonClientMargins and paint in
// PaintNonClient) without moving them.
class TForm : public QDialog, public TComponent {
    Q_OBJECT
public:
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    std::string ClassName() const override { return "TForm"; }
    QWidget* Widget() override { return this; }
    QWidget* ContainerWidget() override { return client_; }
    QWidget* ClientArea() const { return client_; }

    // Reads the form's description (a file or ":/forms/..." resource),
    // then runs OnCreate.
    void CreateFromDescription(const QString& path);
    virtual HandlerTable Handlers() { return {}; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;
    void Loaded() override;

    void SetClientSize(int width, int height);
    QSize ClientSize() const { return clientSize_; }
    int BorderWidth() const { return borderWidth_; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    void SetBorderWidth(int width);
    // Room around the client area (and its border band) for a frame drawn
    // by the program itself; zero while the desktop draws the frame.
    void SetNonClientMargins(const QMargins& margins);
    QMargins NonClientMargins() const { return nonClient_; }

    FormPosition Position() const { return position_; }
    void SetPosition(FormPosition position) { position_ = position; }
    QString Caption() const { return windowTitle(); }

    // Shows the form modally and returns its modal result: the result of
    // the control that closed it, or mrCancel when it was closed through
    // its frame.
    int ShowModal();
    void SetModalResult(int result);
    int ModalResultValue() const { return result(); }

    // The buttons Enter and Escape press (none by default).
    void SetDefaultButton(QAbstractButton* button) { defaultButton_ = button; }
    void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }
    QAbstractButton* DefaultButton() const { return defaultButton_; }
    QAbstractButton* CancelButton() const { return cancelButton_; }

    // Gives the window itself the keyboard focus, so that no control has it.
    void FocusWindowItself();

    // Places the form as its Position asks; done before it is first shown.
    void PlaceForFirstShow();
    // The description's Visible: whether start-up shows the form.
    bool VisibleAtStart() const { return visibleAtStart_; }

public slots:
    void reject() override;

protected:
    // Paints what lies outside the client area; the plain form fills its
    // border band with its colour.
    virtual void PaintNonClient(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    ControlProperties props_;

private:
    void UpdateGeometry();
    void ApplyTabOrder();
    void ApplyAlignment();

    QWidget* client_ = nullptr;
    QSize clientSize_{0, 0};
    int borderWidth_ = 0;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSingle;
    QMargins nonClient_;
    FormPosition position_ = FormPosition::Designed;
    bool placed_ = false;
    QAbstractButton* defaultButton_ = nullptr;
    QAbstractButton* cancelButton_ = nullptr;
    TNotifyEvent onCreate_;
    bool visibleAtStart_ = false;
};

}  // namespace tarnlok
