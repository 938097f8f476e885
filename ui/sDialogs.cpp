/*
 * Builds the program's skinned message boxes. The constructor measures the message font, turns the
 * measurements into spacing metrics (ComputeMessageMetrics) and lays out the icon, the
 * word-wrapped text and a centred row of equal-width buttons (LayoutMessageBox). Prepare then sets
 * the help context, the skin section and the focus, and ShowModal returns the modal result of the
 * pressed button. The free ShowMessageBox and SkinnedMessageBoxes pass their calls to these. The
 * first box installs an accessibility factory that presents every box as an alert.
 */
#include "ui/sDialogs.h"

#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "skin/controls/sAccessible.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sLabel.h"
#include "skin/frame/sSkinProvider.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace tarnlok {

// Computes a*b/c with a 64-bit product so that it cannot overflow int, and c must not be zero. For
// example, MulDiv(12, 15, 8) is 180/8, which gives 22 with remainder 4; since 2*4 >= 8, the result
// rounds to 23.
int MulDiv(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    long long quotient = product / c, remainder = product % c;
    // Rounded half away from zero.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(quotient);
}

// x is an average letter width and y a line height, scaled per 4 and per 8. With x=7 and y=15 the
// seven values are 28, 23, 18, 19, 88, 26 and 7 (17.5 and 87.5 round up).
MessageMetrics ComputeMessageMetrics(int x, int y) {
    return {MulDiv(16, x, 4), MulDiv(12, y, 8), MulDiv(10, x, 4), MulDiv(10, y, 8),
            MulDiv(50, x, 4), MulDiv(14, y, 8), MulDiv(4, x, 4)};
}

// The block is the text plus a 32-pixel icon and its spacing. For example, a 200x30 text with an
// icon and a spacing of 18 gives a 250x32 block. Two 88-wide buttons 7 apart make a 183 row, and
// with a margin of 28 the client is 306 wide.
MessageLayout LayoutMessageBox(const MessageMetrics& m, QSize textSize, bool hasIcon, int buttonCount,
                               int buttonWidth) {
    MessageLayout layout;
    int blockWidth = textSize.width(), blockHeight = textSize.height();
    if (hasIcon) {
        blockWidth += m.horizontalSpacing + 32;
        blockHeight = std::max(blockHeight, 32);
    }
    // With no buttons the row has no width, but the height below still reserves a button's height.
    int rowWidth = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * m.buttonSpacing : 0;
    layout.client = QSize(std::max(blockWidth, rowWidth) + 2 * m.horizontalMargin,
                          blockHeight + m.buttonHeight + m.verticalSpacing + 2 * m.verticalMargin);
    if (hasIcon) layout.icon = QRect(m.horizontalMargin, m.verticalMargin, 32, 32);
    int textLeft = m.horizontalMargin + (hasIcon ? m.horizontalSpacing + 32 : 0);
    layout.text = QRect(textLeft, m.verticalMargin, textSize.width(), textSize.height());
    // This centres the row; in the example above, (306-183)/2 = 61.
    int x = (layout.client.width() - rowWidth) / 2;
    // The buttons sit below the taller of the text and the icon.
    int y = blockHeight + m.verticalMargin + m.verticalSpacing;
    for (int i = 0; i < buttonCount; ++i) {
        layout.buttons.emplace_back(x, y, buttonWidth, m.buttonHeight);
        x += buttonWidth + m.buttonSpacing;
    }
    return layout;
}

namespace {

// name becomes the button's object name, caption may carry an & mnemonic, and result is what
// ShowModal returns when the button is pressed.
struct ButtonInfo {
    const char* name;
    const char* caption;
    int result;
};

const ButtonInfo kButtons[] = {
    {"Yes", "&Yes", mrYes},         {"No", "&No", mrNo},
    {"OK", "OK", mrOk},             {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},   {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore}, {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll}, {"YesToAll", "Yes to &All", mrYesToAll},
    {"Help", "&Help", mrNone},
};
// The loops below treat a row's index as its MessageButton value, so this count and the row order
// must match that enumeration.
constexpr int kButtonCount = 11;

// Caption widths are measured once per process and button.
int CaptionWidth(int button, const QFontMetrics& fm) {
    // Widths are cached per button for the whole process, so the font of the first box that
    // measures a button decides its width.
    static std::map<int, int> widths;
    auto it = widths.find(button);
    if (it != widths.end()) return it->second;
    QString caption = QString::fromLatin1(kButtons[button].caption);
    // The & is not drawn, so it is removed before measuring; the 8 pixels added next are padding.
    caption.remove('&');
    int width = fm.horizontalAdvance(caption) + 8;
    widths[button] = width;
    return width;
}

bool Has(MessageButtons set, MessageButton b) { return (set & ButtonSet(b)) != 0; }

// Line breaks of the text are CR LF (or a lone CR or LF).
QString DisplayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // CR LF is replaced before lone CRs, so one CR LF becomes a single break rather than two.
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

// Assistive technology reads the box as an alert: its title, then its
// whole text, as the box shows it.
class AccessibleMessageBox : public QAccessibleWidget {
public:
    explicit AccessibleMessageBox(TsMessageForm* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override {
        auto* box = static_cast<TsMessageForm*>(widget());
        switch (t) {
        case QAccessible::Name: return box->windowTitle();
        case QAccessible::Description:
        case QAccessible::Value:
            return box->MessageLabel() ? AccessibleText(QString::fromStdString(box->MessageLabel()->Caption()))
                                       : QString();
        default: return QAccessibleWidget::text(t);
        }
    }
};

// Any object that is not a TsMessageForm gets null, leaving it to the other factories and Qt's
// defaults.
QAccessibleInterface* MessageBoxInterface(const QString&, QObject* object) {
    if (auto* box = object && object->isWidgetType() ? dynamic_cast<TsMessageForm*>(object) : nullptr)
        return new AccessibleMessageBox(box);
    return nullptr;
}

// Installed with the first message box, once.
void UseMessageBoxAccessibleInterface() {
    // A function-local static is initialised only once, so the factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(MessageBoxInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace

std::string MessageBoxTitle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning: return "Warning";
    case MessageKind::Error: return "Error";
    case MessageKind::Information: return "Information";
    case MessageKind::Confirmation: return "Confirm";
    // Custom boxes take the application's title.
    case MessageKind::Custom: break;
    }
    return Application().Title();
}

TsMessageForm::TsMessageForm(const std::string& text, MessageKind kind, MessageButtons buttonSet,
                             std::optional<MessageButton> enterButton)
    : TForm(nullptr) {
    UseMessageBoxAccessibleInterface();
    SetBorderStyle(TFormBorderStyle::bsDialog);
    provider_ = new TsSkinProvider(this);
    provider_->SetName("SkinProvider");
    provider_->MakeSkinMenu = false;
    provider_->Loaded();
    setFont(MessageFont());
    ClientArea()->setFont(font());
    QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width comes from 52 letters, using integer division.
    int x = fm.horizontalAdvance(letters) / 52;
    int y = fm.height();
    MessageMetrics metrics = ComputeMessageMetrics(x, y);

    std::vector<int> chosen;
    int buttonWidth = metrics.buttonWidth;
    for (int b = 0; b < kButtonCount; ++b) {
        if (!Has(buttonSet, static_cast<MessageButton>(b))) continue;
        chosen.push_back(b);
        // Every button takes the widest caption's width, but never less than the metrics' standard
        // width.
        buttonWidth = std::max(buttonWidth, CaptionWidth(b, fm));
    }

    QString display = DisplayText(text);
    const int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextShowMnemonic;
    // Text wraps at half the screen width; the zero height lets the measured height grow with the
    // wrapped lines.
    QRect measured = fm.boundingRect(QRect(0, 0, ScreenSize().width() / 2, 0), textFlags, display);
    QSize textSize(measured.width(), measured.height());

    StandardIcon icon = StandardIcon::Warning;
    bool hasIcon = true;
    switch (kind) {
    case MessageKind::Warning: icon = StandardIcon::Warning; break;
    case MessageKind::Error: icon = StandardIcon::Error; break;
    case MessageKind::Information: icon = StandardIcon::Information; break;
    case MessageKind::Confirmation: icon = StandardIcon::Question; break;
    case MessageKind::Custom: hasIcon = false; break;
    }
    layout_ = LayoutMessageBox(metrics, textSize, hasIcon, static_cast<int>(chosen.size()), buttonWidth);

    SetClientSize(layout_.client.width(), layout_.client.height());
    setWindowTitle(QString::fromStdString(MessageBoxTitle(kind)));
    SetPosition(FormPosition::MainFormCenter);
    QSize screen = ScreenSize();
    // The box is placed at the centre of the screen size, using its current frame size.
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);

    if (hasIcon) {
        image_ = new QLabel(ClientArea());
        image_->setObjectName("Image");
        image_->setPixmap(StandardIconPixmap(icon, devicePixelRatio()));
        image_->setGeometry(layout_.icon);
    }
    message_ = new TsLabel(this);
    message_->SetName("Message");
    message_->setParent(ClientArea());
    message_->SetAutoSize(false);
    message_->SetWordWrap(true);
    message_->SetCaption(display.toStdString());
    message_->setGeometry(layout_.text);

    // Enter presses OK, else Yes, else Retry. A requested enterButton overrides this only when it
    // is in the set; for Yes|No with No as the enter button, No becomes the default and gets the
    // first focus.
    int defaultButton = Has(buttonSet, mbOK) ? mbOK : Has(buttonSet, mbYes) ? mbYes : mbRetry;
    const bool chosenEnter = enterButton && Has(buttonSet, *enterButton);
    if (chosenEnter) defaultButton = *enterButton;
    // Escape gives Cancel, else No, else OK.
    int cancelButton = Has(buttonSet, mbCancel) ? mbCancel : Has(buttonSet, mbNo) ? mbNo : mbOK;
    for (size_t i = 0; i < chosen.size(); ++i) {
        int b = chosen[i];
        auto* button = new TsBitBtn(this);
        button->SetName(kButtons[b].name);
        button->setParent(ClientArea());
        button->SetCaption(kButtons[b].caption);
        button->SetModalResult(kButtons[b].result);
        button->setGeometry(layout_.buttons[i]);
        if (b == mbHelp) {
            // The program has no help file; the box stays open.
            button->SetOnClick([](TComponent*) {});
        }
        button->SetDefault(b == defaultButton);
        button->SetCancel(b == cancelButton);
        // Tab order follows the row from left to right.
        if (i > 0) QWidget::setTabOrder(buttons_.back(), button);
        buttons_.push_back(button);
        // The first focus is the chosen enter button, otherwise the first button in the row.
        if (chosenEnter ? b == defaultButton : i == 0) firstFocus_ = button;
    }
}

// Prepare needs the built form; the DIALOG skin section and the focus are set here rather than in
// the constructor.
void TsMessageForm::Prepare(int helpContext) {
    helpContext_ = helpContext;
    provider_->SetSkinSection("DIALOG");
    if (firstFocus_) firstFocus_->setFocus(Qt::OtherFocusReason);
}

int TsMessageForm::Execute(int helpContext) {
    Prepare(helpContext);
    return ShowModal();
}

// The box is returned prepared but not shown, and the caller owns it.
std::unique_ptr<TsMessageForm> MakeMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons,
                                              int helpContext, std::optional<MessageButton> enterButton) {
    auto box = std::make_unique<TsMessageForm>(text, kind, buttons, enterButton);
    box->Prepare(helpContext);
    return box;
}

int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons, int helpContext,
                   std::optional<MessageButton> enterButton) {
    // The temporary box is destroyed once ShowModal returns its result.
    return MakeMessageBox(text, kind, buttons, helpContext, enterButton)->ShowModal();
}

int SkinnedMessageBoxes::ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons,
                                        int helpContext) {
    return tarnlok::ShowMessageBox(text, kind, buttons, helpContext);
}

int SkinnedMessageBoxes::Ask(const std::string& text, MessageKind kind, MessageButtons buttons,
                             MessageButton enterButton) {
    // Ask always passes a help context of 0.
    return tarnlok::ShowMessageBox(text, kind, buttons, 0, enterButton);
}

}  // namespace tarnlok
