// The program's message box: ShowMessageBox builds a TsMessageForm laid out
// from the measured size of its text and button captions, shows it modally
// centred over the main window and destroys it when it closes.
#pragma once

#include "engine/messages.h"
#include "platform/qt/forms.h"

#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace tarnlok {

class TsBitBtn;
class TsLabel;
class TsSkinProvider;

// MulDiv(a, b, c): a times b divided by c, rounded to the nearest integer.
int MulDiv(int a, int b, int c);

struct MessageMetrics {
    int horizontalMargin, verticalMargin, horizontalSpacing, verticalSpacing;
    int buttonWidth, buttonHeight, buttonSpacing;  // buttonWidth: the least width
};
// X is the average character width, Y the character height of the box font.
MessageMetrics ComputeMessageMetrics(int x, int y);

struct MessageLayout {
    QSize client;
    QRect icon;  // empty without an icon
    QRect text;
    std::vector<QRect> buttons;
};
MessageLayout LayoutMessageBox(const MessageMetrics& metrics, QSize textSize, bool hasIcon, int buttonCount,
                               int buttonWidth);

std::string MessageBoxTitle(MessageKind kind);

class TsMessageForm : public TForm {
public:
    // Builds the box; it is shown by ShowModal. `enterButton`, when given
    // and in the set, is the button that Enter presses and that has the
    // focus first, in place of the usual choice.
    TsMessageForm(const std::string& text, MessageKind kind, MessageButtons buttons,
                  std::optional<MessageButton> enterButton = std::nullopt);
    std::string ClassName() const override { return "TsMessageForm"; }

    TsLabel* MessageLabel() const { return message_; }
    QLabel* Image() const { return image_; }
    const std::vector<TsBitBtn*>& Buttons() const { return buttons_; }
    const MessageLayout& Layout() const { return layout_; }
    // Draws the box's frame from the skin (section DIALOG once shown).
    TsSkinProvider* SkinProvider() const { return provider_; }

    // Gives the box its DIALOG frame and the focus to the first button (or
    // the chosen Enter button): all that showing it needs but the modal loop.
    void Prepare(int helpContext);
    // Shows the box centred over the main window, the focus on the first
    // button, and returns the result of the button that closed it.
    int Execute(int helpContext);

private:
    TsSkinProvider* provider_ = nullptr;
    TsLabel* message_ = nullptr;
    QLabel* image_ = nullptr;
    std::vector<TsBitBtn*> buttons_;
    TsBitBtn* firstFocus_ = nullptr;
    MessageLayout layout_;
    int helpContext_ = 0;
};

// The box ShowMessageBox shows, prepared and ready for its modal loop.
std::unique_ptr<TsMessageForm> MakeMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons,
                                              int helpContext, std::optional<MessageButton> enterButton = std::nullopt);
int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons, int helpContext,
                   std::optional<MessageButton> enterButton = std::nullopt);

// The message boxes as the windows use them: the engine's channel, and
// questions of the windows' own whose Enter button (which also has the
// focus first) the caller chooses, so that a stray Enter picks the
// harmless answer.
class WindowMessageBoxes : public MessageBoxService {
public:
    // Help context 0. A box that cannot choose its Enter button shows the
    // usual one (test doubles).
    virtual int Ask(const std::string& text, MessageKind kind, MessageButtons buttons, MessageButton enterButton) {
        (void)enterButton;
        return ShowMessageBox(text, kind, buttons, 0);
    }
};

// Both answered by ShowMessageBox.
class SkinnedMessageBoxes : public WindowMessageBoxes {
public:
    int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons, int helpContext) override;
    int Ask(const std::string& text, MessageKind kind, MessageButtons buttons, MessageButton enterButton) override;
};

}  // namespace tarnlok
