// The per-control skin link (TsCommonData, a control's SkinData) and the
// skin engine's private messages. A message is delivered to a control as a
// TsSkinMessageEvent through Qt's event dispatch; the link watches its
// owner's events through an event filter, so a control only creates its
// link and reads it when painting.
#pragma once

#include "skin/model/sSkinTables.h"
#include "skin/paint/sGraphUtils.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>

class QPainter;
class QWidget;

namespace tarnlok {

// ---- private messages ----

enum : unsigned {
    SM_SETBGCHANGED = 0xA401,     // BGChanged := LParam != 0
    SM_SETNEWSKIN = 0xA402,       // a new skin is loaded: re-resolve
    SM_REMOVESKIN = 0xA403,       // the skin is gone: unskinned look
    SM_REFRESH = 0xA407,          // repaint with the current skin
    SM_GETCACHE = 0xA408,         // LParam: TsParentInfo* to fill with the cache
    SM_PARENTPAINTED = 0xA409,    // the parent repainted its background (answered 0)
    SM_UPDATESECTION = 0xA40A,    // LParam: const std::string* section name
    SM_SETUPDATING = 0xA40E,      // Updating := LParam != 0
    SM_FREEZECACHE = 0xA40F,      // WParam: paint requests only copy the cache
    SM_STOPFADING = 0xA410,       // a fade has ended
    SM_GETBGCHANGED = 0xA411,     // Result 1 when the background must be repainted
    SM_ISPARTLYOUTSIDE = 0xA412,  // Result 1 when the control sticks out of its parent
    SM_SETLINKEDCONTROL = 0xA413, // LParam: QWidget*
    SM_PARENTCHANGED = 0xA414,    // the parent's background changed
    SM_ISSKINNED = 0xA415,        // Result SkinIndex + 1
};

struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

class TsSkinMessageEvent : public QEvent {
public:
    explicit TsSkinMessageEvent(TMessage& message) : QEvent(EventType()), Message(message) {}
    static QEvent::Type EventType();
    TMessage& Message;
};

// Delivers a message synchronously and returns its Result (0 when nobody answered).
std::intptr_t SendSkinMessage(QObject* receiver, unsigned msg, std::intptr_t wParam = 0,
                              std::intptr_t lParam = 0);

// A non-visual object that takes the skin messages itself (a form's frame
// skinner) instead of receiving them as events.
class TsSkinMessageHandler {
public:
    virtual ~TsSkinMessageHandler() = default;
    virtual void HandleSkinMessage(TMessage& message) = 0;
};

// ---- control kinds ----

enum TsControlKind : int {
    ckUnknown = 0,
    ckEdit,
    ckMemo,
    ckComboBox,
    ckCheckBox,
    ckRadioButton,
    ckPanel,
    ckToolBar,
    ckDragBar,
    ckTabSheet,
    ckPanelLow,
    ckGroupBox,
    ckSplitter,
    ckSpeedButton,
    ckButton,
    ckBitBtn,
    ckToolButton,
    ckPageControl,
    ckTabControl,
    ckStatusBar,
    ckGauge,
    ckTrackBar,
    ckLabel,
    ckForm,       // the frame skinner of a form
    ckScrollBar,
};

// The section a kind uses when its SkinSection is empty; "" for kinds that
// use their class name.
std::string DefaultSectionFor(int controlKind);
// Kinds that never become hot through the mouse.
bool IsContainerKind(int controlKind);

// ---- the link ----

class TsCommonData : public QObject {
    Q_OBJECT
public:
    // A link for a control (`owner` is its widget) or for another object
    // (a form's frame skinner). The owner keeps the link alive for as long
    // as it lives. With `withCache` the cache bitmap is prepared at once.
    TsCommonData(QWidget* ownerControl, int controlKind, bool withCache = false);
    TsCommonData(QObject* ownerObject, int controlKind);
    ~TsCommonData() override;

    // The link of a widget or object, or null.
    static TsCommonData* Of(const QObject* owner);

    const std::string& SkinSection() const { return skinSection_; }
    // Stores the name ("UNKNOWN" for an empty one), re-resolves and invalidates.
    void SetSkinSection(const std::string& section);

    bool Updating = false;
    int BorderIndex = -1;
    int SkinIndex = -1;
    QPointer<QWidget> LinkedControl;
    bool BGChanged = true;
    QPointer<QWidget> OwnerControl;
    QPointer<QObject> OwnerObject;
    QImage CacheBmp;
    int ControlKind = ckUnknown;
    bool Focused = false;
    bool MouseAbove = false;
    // Set by 0xA40F: paint requests copy the cache without repainting it.
    bool FrozenCache = false;
    // Whether the control, at its last copy to the screen, stuck out of its parent.
    bool PartlyOutside = false;

    // The owner's form data has been read: an empty section gets the kind's
    // default, and the indexes are resolved from the loaded tables.
    void Loaded();
    // BGChanged := true; SkinIndex and BorderIndex from the section's name.
    void UpdateIndexes();
    bool Skinned() const;
    bool Hot() const;
    // The scale the owner's pictures are painted at, from its screen's
    // device pixel ratio.
    int Scale() const;
    // The cache has the owner's size and scale.
    bool CacheFits() const;
    // Makes the cache fit the owner (its pixels undefined when it is new).
    void PrepareCache();
    void Invalidate();
    // What lies behind the control (its parent's cache).
    TsParentInfo ParentBackground() const;
    // Paints the cache from `from` over the owner's area at (0, 0), leaving
    // out the visible child controls.
    void CopyToScreen(QPainter& painter, QPoint from = QPoint(0, 0));

    // The owner is being destroyed.
    bool OwnerDestroying() const;
    // Handles one private message; false when the code is not the link's.
    bool HandleMessage(TMessage& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Register(QObject* owner);
    std::string skinSection_;
    QObject* registeredOwner_ = nullptr;
};

}  // namespace tarnlok
