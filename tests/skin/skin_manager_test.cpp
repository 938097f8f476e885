// The skin manager, the per-control link and the skin messages.
#include "skin/link/sCommonData.h"
#include "skin/sSkinManager.h"
#include "skin_fixtures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnlok;

namespace {

// A top-level window with a skinned button and group box.
struct Window {
    // form is declared first because the button and group are created with it as their Qt parent;
    // members are destroyed in reverse order, so the two links go before form deletes the widgets
    // they refer to.
    QWidget form;
    QPushButton* button = new QPushButton(&form);
    QGroupBox* group = new QGroupBox(&form);
    // Member initializers run in declaration order, so both widgets already exist when their links
    // are built; each link is given the control kind whose default section it takes.
    TsCommonData buttonLink{button, ckButton};
    TsCommonData groupLink{group, ckGroupBox};
    Window() {
        // Both links are marked loaded here, before any manager exists, as the tests below expect.
        buttonLink.Loaded();
        groupLink.Loaded();
    }
};

// sendEvent delivers synchronously, so the link's state is already updated when this returns; the
// event lives on the stack because sendEvent does not take it over.
void SendPlain(QWidget* w, QEvent::Type type) {
    QEvent e(type);
    QCoreApplication::sendEvent(w, &e);
}

// A widget whose handling of every skin message fails.
class FailingWidget : public QWidget {
public:
    using QWidget::QWidget;
    bool event(QEvent* e) override {
        // Only skin messages throw; every other event goes to QWidget as usual, so the widget can
        // still be built, shown and destroyed.
        if (e->type() == TsSkinMessageEvent::EventType()) throw std::runtime_error("receiver failed");
        return QWidget::event(e);
    }
};

}  // namespace

class Manager : public ::testing::Test {
protected:
    // The section, mask and manager state is global, so each test starts and ends from a reset;
    // the user-data variable points at a directory that does not exist.
    void SetUp() override {
        skin_test::EnsureApplication();
        skin_test::ResetSkinState();
        qputenv(skin_test::kUserDataVariable, "/nonexistent-tarnlok-test");
    }
    void TearDown() override { skin_test::ResetSkinState(); }

    // The two skins order their sections differently: BUTTON is index 0 in First and 1 in Second.
    // Tests tell which skin is loaded by SectionTable's size, 2 for First and 3 for Second.
    static std::unique_ptr<TsSkinManager> MakeManager(const std::string& name) {
        auto m = std::make_unique<TsSkinManager>();
        m->SetInternalSkins({skin_test::SmallSkin("First", {"BUTTON", "GROUPBOX"}),
                             skin_test::SmallSkin("Second", {"GROUPBOX", "BUTTON", "EXTRA"})});
        m->SetSkinName(name);
        return m;
    }
};

// A link made before any manager has no section index; creating the first manager loads the skin
// and resolves existing links against it.
TEST_F(Manager, FirstManagerLoadsAndLinksResolve) {
    Window w;
    EXPECT_EQ(w.buttonLink.SkinSection(), "BUTTON");  // the kind's default
    EXPECT_EQ(w.buttonLink.SkinIndex, -1);
    auto m = MakeManager("Second");
    EXPECT_TRUE(m->IsActiveManager());
    ASSERT_EQ(SectionTable().size(), 3u);
    // In Second, BUTTON sits after GROUPBOX, so the link resolves to 1.
    EXPECT_EQ(w.buttonLink.SkinIndex, 1);
    EXPECT_EQ(w.buttonLink.BorderIndex, GetMaskIndex(1, "BUTTON", "BORDERSMASK"));
    EXPECT_GE(w.buttonLink.BorderIndex, 0);
    EXPECT_FALSE(w.buttonLink.Updating);  // refreshed after the new skin
    EXPECT_TRUE(w.buttonLink.Skinned());
    EXPECT_TRUE(GlobalSkinData().Ready);
}

// Only the first manager becomes active; a later one neither loads its skin nor clears the active
// one when switched off.
TEST_F(Manager, SecondManagerIsInert) {
    auto first = MakeManager("First");
    auto second = MakeManager("Second");
    EXPECT_FALSE(second->IsActiveManager());
    EXPECT_EQ(SectionTable().size(), 2u);  // still the first skin
    second->SetActive(false);
    EXPECT_EQ(SectionTable().size(), 2u);
    first.reset();  // the active manager removes the skin when it goes
    EXPECT_TRUE(SectionTable().empty());
    EXPECT_EQ(GlobalSkinData().ActiveManager, nullptr);
}

// An unknown name falls back to the first stored skin, and the before and after callbacks each run
// once for that one change.
TEST_F(Manager, UnknownSkinNameSelectsTheFirstStoredSkin) {
    auto m = MakeManager("Second");
    int before = 0, after = 0;
    m->OnBeforeChange = [&](TComponent*) { ++before; };
    m->OnAfterChange = [&](TComponent*) { ++after; };
    m->SetSkinName("No such skin");
    EXPECT_EQ(m->SkinName(), "First");
    EXPECT_EQ(SectionTable().size(), 2u);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

TEST_F(Manager, ActiveOffRemovesTheSkinAndOnBringsItBack) {
    Window w;
    auto m = MakeManager("First");
    ASSERT_EQ(w.groupLink.SkinIndex, 1);
    // A non-null cache makes it visible that switching off drops the control's cached picture.
    w.groupLink.CacheBmp = QImage(5, 5, QImage::Format_BGR888);

    // Switching off clears every link's indexes and cache, and empties the section and mask tables
    // and the master bitmap.
    m->SetActive(false);
    EXPECT_EQ(w.buttonLink.SkinIndex, -1);
    EXPECT_EQ(w.groupLink.SkinIndex, -1);
    EXPECT_EQ(w.groupLink.BorderIndex, -1);
    EXPECT_TRUE(w.groupLink.CacheBmp.isNull());
    EXPECT_TRUE(SectionTable().empty());
    EXPECT_TRUE(MaskTable().empty());
    EXPECT_TRUE(ActiveMasterBitmap().isNull());
    EXPECT_EQ(m->Indexes().GlobalInfo, -1);

    m->SetActive(true);
    // Switching back on reloads First, so BUTTON resolves to 0 and GROUPBOX to 1, and each link is
    // marked as needing a new background.
    EXPECT_EQ(w.buttonLink.SkinIndex, 0);
    EXPECT_EQ(w.groupLink.SkinIndex, 1);
    EXPECT_FALSE(w.groupLink.Updating);
    EXPECT_TRUE(w.groupLink.BGChanged);
}

TEST_F(Manager, WhileLoadingTheSkinWaitsForLoaded) {
    auto m = std::make_unique<TsSkinManager>();
    // Between BeginLoading and Loaded, setting the skin name loads nothing; the skin appears only
    // after EndLoading and Loaded.
    m->BeginLoading();
    m->SetInternalSkins({skin_test::SmallSkin("First", {"BUTTON"})});
    m->SetSkinName("First");
    EXPECT_TRUE(SectionTable().empty());
    m->EndLoading();
    m->Loaded();
    EXPECT_EQ(SectionTable().size(), 1u);
}

// The skin is loaded before the window exists, so the links resolve when they are created.
TEST_F(Manager, EmptySectionNameIsStoredAsUnknown) {
    auto m = std::make_unique<TsSkinManager>();
    m->SetInternalSkins({skin_test::SmallSkin("S", {"BUTTON", "unknown"})});
    m->SetSkinName("S");
    Window w;
    // An empty section name is stored as "UNKNOWN"; the skin's "unknown" section matches it at
    // index 1 because section names are looked up without regard to case.
    w.buttonLink.SetSkinSection("");
    EXPECT_EQ(w.buttonLink.SkinSection(), "UNKNOWN");
    EXPECT_EQ(w.buttonLink.SkinIndex, 1);  // the skin has a section of that name

    // Loading a skin without that section drops the link back to -1, so links are resolved again
    // on each skin change.
    m->SetInternalSkins({skin_test::SmallSkin("S", {"BUTTON"})});
    m->SetSkinName("S");
    EXPECT_EQ(w.buttonLink.SkinIndex, -1);
}

TEST_F(Manager, GroupBoxNeverTurnsHotThroughTheMouse) {
    Window w;
    // Enter is sent to both, but a group box never records the mouse, so it never turns hot.
    SendPlain(w.button, QEvent::Enter);
    SendPlain(w.group, QEvent::Enter);
    EXPECT_TRUE(w.buttonLink.MouseAbove);
    EXPECT_TRUE(w.buttonLink.Hot());
    EXPECT_FALSE(w.groupLink.MouseAbove);
    EXPECT_FALSE(w.groupLink.Hot());
    SendPlain(w.button, QEvent::Leave);
    EXPECT_FALSE(w.buttonLink.Hot());
    SendPlain(w.button, QEvent::Enter);
    // Disabling the button while it is hot clears MouseAbove without any Leave event.
    w.button->setEnabled(false);  // disabling clears the hover
    EXPECT_FALSE(w.buttonLink.MouseAbove);
    EXPECT_FALSE(w.buttonLink.Hot());
}

TEST_F(Manager, LinkAnswersThePrivateMessages) {
    Window w;
    auto m = MakeManager("First");
    w.buttonLink.BGChanged = false;
    SendSkinMessage(w.button, SM_SETBGCHANGED, 0, 1);
    EXPECT_TRUE(w.buttonLink.BGChanged);
    // SM_ISSKINNED answers the skin index plus one, so BUTTON at index 0 in First gives 1 and an
    // unskinned control gives 0.
    EXPECT_EQ(SendSkinMessage(w.button, SM_ISSKINNED), 1);  // skin index 0 + 1
    EXPECT_EQ(SendSkinMessage(w.button, SM_GETBGCHANGED), 1);
    w.buttonLink.BGChanged = false;
    EXPECT_EQ(SendSkinMessage(w.button, SM_GETBGCHANGED), 0);
    // Setting the updating flag also marks the background as changed, which is why the next query
    // reads 1 again.
    SendSkinMessage(w.button, SM_SETUPDATING, 0, 1);
    EXPECT_EQ(SendSkinMessage(w.button, SM_GETBGCHANGED), 1);
    EXPECT_EQ(SendSkinMessage(w.button, SM_PARENTPAINTED), 0);

    // A skinned parent publishes its cache as the background of its children.
    QWidget plainChild(w.group);
    // The child's link is not marked loaded and has no section of its own; only its parent's link
    // matters here.
    TsCommonData childLink(&plainChild, ckLabel);
    w.groupLink.PrepareCache();
    const TsParentInfo info = childLink.ParentBackground();
    EXPECT_TRUE(info.Ready);
    // The background is the group's own cache object, not a copy: the pointer must equal the
    // address of groupLink.CacheBmp.
    EXPECT_EQ(info.Bmp, &w.groupLink.CacheBmp);
    // An unskinned parent does not.
    QWidget bare;
    QWidget inBare(&bare);
    // bare has no link, so its child finds no published background.
    TsCommonData inBareLink(&inBare, ckButton);
    EXPECT_FALSE(inBareLink.ParentBackground().Ready);
}

TEST_F(Manager, BroadcastGoesOnPastAFailingReceiver) {
    QWidget form;
    // The failing widget is the form's first child, so the broadcast reaches it before the button;
    // the button still getting index 0 shows the exception did not end the broadcast.
    new FailingWidget(&form);
    QPushButton* button = new QPushButton(&form);
    TsCommonData link(button, ckButton);
    link.Loaded();
    auto m = MakeManager("First");
    EXPECT_EQ(link.SkinIndex, 0);
}

namespace {

// A form, its controls and a frame skinner as components, each noting the
// skin messages it receives.
struct Journal {
    std::vector<std::string> lines;
    void Note(const std::string& who, unsigned msg) {
        // Each message is written as the receiver's name plus "new", "refresh" or "other", so the
        // expected journal records both who received what and in which order.
        lines.push_back(who + (msg == SM_SETNEWSKIN ? " new" : msg == SM_REFRESH ? " refresh" : " other"));
    }
};

class NotingFilter : public QObject {
public:
    NotingFilter(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    // Returning false lets every event go on to the watched object; the filter only records skin
    // messages.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == TsSkinMessageEvent::EventType())
            journal_.Note(name_, static_cast<TsSkinMessageEvent*>(e)->Message.Msg);
        return false;
    }

private:
    Journal& journal_;
    std::string name_;
};

// The form is a widget and a component at once; Widget returns itself so a broadcast can reach it
// as a control.
class TestForm : public QWidget, public TComponent {
public:
    std::string ClassName() const override { return "TTestForm"; }
    QWidget* Widget() override { return this; }
};

class TestControl : public QWidget, public TComponent {
public:
    // Owner and Qt parent are separate: a control can be owned by the form while sitting inside
    // another control, as inGroup does.
    TestControl(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {}
    std::string ClassName() const override { return "TTestControl"; }
    QWidget* Widget() override { return this; }
};

// The frame has no widget and receives skin messages only through HandleSkinMessage.
class TestFrame : public TComponent, public TsSkinMessageHandler {
public:
    TestFrame(TComponent* owner, Journal& journal) : TComponent(owner), journal_(journal) {}
    std::string ClassName() const override { return "TTestFrame"; }
    void HandleSkinMessage(TMessage& m) override { journal_.Note("frame", m.Msg); }

private:
    Journal& journal_;
};

}  // namespace

// The expected journal has two passes. The new-skin pass reaches the controls and the frame but
// not the form, and the refresh pass starts at the form but skips the frame. Both passes skip
// reading and the plain widget inside it, and both follow creation order, nesting each control's
// children straight after it.
TEST_F(Manager, BroadcastFollowsOwnershipAndSkipsWhatIsBeingRead) {
    Journal journal;
    TestForm form;
    std::vector<std::unique_ptr<NotingFilter>> filters;
    auto watch = [&](QObject* o, const char* name) {
        filters.push_back(std::make_unique<NotingFilter>(journal, name));
        o->installEventFilter(filters.back().get());
    };
    auto* group = new TestControl(&form, &form);
    new TestFrame(&form, journal);
    auto* inGroup = new TestControl(&form, group);
    auto* reading = new TestControl(&form, &form);
    auto* inReading = new QWidget(reading);
    auto* last = new TestControl(&form, &form);
    // loose has no component, yet it still appears in both passes as a child of the form.
    auto* loose = new QWidget(&form);  // a control no component stands for
    watch(&form, "form");
    watch(group, "group");
    watch(inGroup, "in group");
    watch(reading, "reading");
    watch(inReading, "in reading");
    watch(last, "last");
    watch(loose, "loose");
    // Putting reading into its loading state is what keeps it and its child out of both passes.
    reading->BeginLoading();

    auto m = MakeManager("First");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"group new", "in group new", "frame new", "last new",
                                                       "loose new", "form refresh", "group refresh",
                                                       "in group refresh", "last refresh", "loose refresh"}));
}
