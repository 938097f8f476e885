// Reading window descriptions: parsing, creating components by class name,
// properties, handlers, file-backed data, and the Loaded order.
#include "platform/qt/formfile.h"

#include <gtest/gtest.h>

#include <map>

namespace tarnlok {
namespace {

// Every property set and every Loaded call of the probes, in order, with whether loading was still
// on.
std::vector<std::string> g_events;

// A non-visual component of the kind another library registers.
class TProbe : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TProbe"; }
    // Takes a fixed set of property names, storing each value and logging the call. Any other name
    // is passed to TComponent, whose answer decides whether the name is known.
    bool SetProperty(const std::string& name, const FormValue& value) override {
        if (name == "Data" || name == "Items" || name == "Count" || name == "Title" || name == "Flags" ||
            name == "Font.Height") {
            values[name] = value;
            g_events.push_back(Name() + "." + name + (Loading() ? " while loading" : ""));
            return true;
        }
        return TComponent::SetProperty(name, value);
    }
    // Only OnClick is accepted, and HandlerAs converts the stored handler for it. A false return
    // tells the reader that the event is unknown.
    bool SetEvent(const std::string& event, const std::any& handler) override {
        if (event != "OnClick") return false;
        onClick = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    // Records the component that encloses this one in the description. It can differ from the
    // owner: for a nested probe it is the outer probe, while the owner stays the root.
    void SetParentComponent(TComponent* parent) override { enclosing = parent; }
    // Logs whether Loading() is still set when Loaded runs.
    void Loaded() override { g_events.push_back(Name() + " loaded" + (Loading() ? " while loading" : "")); }

    std::map<std::string, FormValue> values;
    TNotifyEvent onClick;
    TComponent* enclosing = nullptr;
};

// The same probe under another class name, used as the root. Only TProbe is registered by name in
// SetUp.
class TProbeRoot : public TProbe {
public:
    using TProbe::TProbe;
    std::string ClassName() const override { return "TProbeRoot"; }
};

// File loader for descriptions that must not read files: any file() reference throws with the name
// that was asked for.
std::vector<uint8_t> NoFiles(const std::string& name) { throw EFormError("no file " + name); }

class FormFileTest : public ::testing::Test {
protected:
    // The log is cleared and TProbe is registered before each test, so descriptions can create it
    // by class name.
    void SetUp() override {
        g_events.clear();
        RegisterComponentClass<TProbe>("TProbe");
    }
};

TEST_F(FormFileTest, ParsesTreeOfComponentsWithTypedValues) {
    // Adjacent strings are joined, "#" starts a comment, 0x10 is hexadecimal, and a list of
    // identifiers and a list of strings are different kinds of value. hex() gives bytes and braces
    // give a record.
    FormNode root = ParseForm(R"(
# comment
Root: TProbeRoot {
  Title = "say \"hi\"\r\n" "and more"  # joined
  Count = -11
  Flags = [biSystemMenu, biHelp]
  Items = ["Encrypt", "Decrypt"]
  Data = hex("00 ff 7A")
  OnClick -> Clicked
  Inner: TProbe {
    Font.Height = 0x10
    Deep: TProbe { Data = { Name = "x" Size = 3 } }
  }
})",
                              "test", NoFiles);
    EXPECT_EQ(root.name, "Root");
    EXPECT_EQ(root.className, "TProbeRoot");
    // Five properties: handlers and child components are kept in lists of their own.
    ASSERT_EQ(root.properties.size(), 5u);
    EXPECT_EQ(root.properties[0].value.AsString(), "say \"hi\"\r\nand more");
    EXPECT_EQ(root.properties[1].value.AsInteger(), -11);
    EXPECT_EQ(root.properties[2].value.AsIdentifiers(), (std::vector<std::string>{"biSystemMenu", "biHelp"}));
    EXPECT_EQ(root.properties[3].value.AsStrings(), (std::vector<std::string>{"Encrypt", "Decrypt"}));
    EXPECT_EQ(root.properties[4].value.AsBinary(), (std::vector<uint8_t>{0x00, 0xFF, 0x7A}));
    ASSERT_EQ(root.handlers.size(), 1u);
    EXPECT_EQ(root.handlers[0].event, "OnClick");
    EXPECT_EQ(root.handlers[0].handler, "Clicked");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].properties[0].name, "Font.Height");
    // 0x10 is read as 16.
    EXPECT_EQ(root.children[0].properties[0].value.AsInteger(), 16);
    const FormValue& record = root.children[0].children[0].properties[0].value;
    ASSERT_EQ(record.AsRecord().size(), 2u);
    EXPECT_EQ(record.AsRecord()[1].value.AsInteger(), 3);
}

TEST_F(FormFileTest, LoadsFileBackedDataRelativeToTheDescription) {
    std::vector<std::string> asked;
    auto load = [&](const std::string& name) {
        asked.push_back(name);
        return std::vector<uint8_t>{'B', 'M'};
    };
    // A file() path is handed to the loader unchanged. The value keeps the path as text next to
    // the loaded bytes.
    FormNode root = ParseForm("R: TProbe { Data = [{ Name = \"a\" Picture = file(\"skins/a/MASTER.BMP\") }] }", "t",
                              load);
    EXPECT_EQ(asked, std::vector<std::string>{"skins/a/MASTER.BMP"});
    const FormValue& picture = root.properties[0].value.AsList()[0].AsRecord()[1].value;
    EXPECT_EQ(picture.text, "skins/a/MASTER.BMP");
    EXPECT_EQ(picture.AsBinary(), (std::vector<uint8_t>{'B', 'M'}));
}

TEST_F(FormFileTest, RejectsMalformedDescriptionsNamingTheLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"R: TProbe {\n Count = \n}", "t:3"},
        {"R: TProbe {\n Title = \"open\n}", "unterminated string"},
        {"R: TProbe { Data = hex(\"abc\") }", "odd number"},
        {"R: TProbe { Data = file(\"../secret\") }", "may not leave"},
        {"R: TProbe { Data = file(\"/etc/passwd\") }", "relative"},
        {"R: TProbe { Data = file(\"missing.bmp\") }", "no file missing.bmp"},
        {"R: TProbe { }\nextra", "text after the end"},
        {"R: TProbe {\n Count = 1", "missing '}'"},
    };
    // A description that parses counts as a failure. Otherwise the message must contain the
    // expected words.
    for (const Case& c : cases) {
        try {
            ParseForm(c.text, "t", NoFiles);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EFormError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(FormFileTest, ReadFormCreatesOwnedComponentsBindsHandlersAndCallsLoadedLast) {
    FormNode node = ParseForm(R"(Root: TProbeRoot {
  Count = 1
  A: TProbe { Count = 2  OnClick -> Clicked  B: TProbe { Count = 3 } }
  C: TProbe { Data = hex("01") }
})",
                              "t", NoFiles);
    TProbeRoot root;
    int clicks = 0;
    // Handlers are looked up by the name after "->", and this one checks that its sender is A.
    HandlerTable handlers{{"Clicked", TNotifyEvent([&](TComponent* sender) {
                               EXPECT_EQ(sender->Name(), "A");
                               ++clicks;
                           })}};
    // Reads the node into the existing root object. Child components are created by their
    // registered class names.
    ReadForm(root, node, handlers);

    ASSERT_EQ(root.ComponentCount(), 3);  // every component is owned by the root
    auto* a = dynamic_cast<TProbe*>(root.FindComponent("A"));
    auto* b = dynamic_cast<TProbe*>(root.FindComponent("B"));
    ASSERT_TRUE(a && b);
    // The enclosing component follows the nesting of the description.
    EXPECT_EQ(a->enclosing, &root);
    EXPECT_EQ(b->enclosing, a);
    ASSERT_TRUE(a->onClick);
    a->onClick(a);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->Loading());
    // All properties are set first, depth first, while loading is on. Only then does each
    // component get Loaded, in the same order and with loading already off.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "Root.Count while loading", "A.Count while loading", "B.Count while loading",
                            "C.Data while loading", "Root loaded", "A loaded", "B loaded", "C loaded"}));
}

TEST_F(FormFileTest, ReadFormReportsUnknownClassesPropertiesAndHandlers) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The root's class must match the one in the description, and classes must be registered.
    // Properties, handler names and events must be known, and names must be unique under the
    // owner.
    const Case cases[] = {
        {"Root: TOther { }", "not of TProbeRoot"},
        {"Root: TProbeRoot { X: TNoSuchClass { } }", "Class TNoSuchClass not found"},
        {"Root: TProbeRoot { Colour = 1 }", "has no property Colour"},
        {"Root: TProbeRoot { OnClick -> Missing }", "has no handler Missing"},
        {"Root: TProbeRoot { OnPaint -> Clicked }", "has no event OnPaint"},
        {"Root: TProbeRoot { A: TProbe { } A: TProbe { } }", "already exists"},
    };
    HandlerTable handlers{{"Clicked", TNotifyEvent([](TComponent*) {})}};
    for (const Case& c : cases) {
        // A new root for each row, so components from a failed read are not carried into the next
        // row.
        TProbeRoot root;
        try {
            ReadForm(root, ParseForm(c.text, "t", NoFiles), handlers);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EFormError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(FormFileTest, OwnerDestroysItsComponentsAndADestroyedComponentLeavesItsOwner) {
    auto* root = new TProbeRoot;
    auto* a = new TProbe(root);
    a->SetName("A");
    auto* b = new TProbe(root);
    b->SetName("B");
    // Deleting a component removes it from its owner's list, so the owner does not delete it
    // again.
    delete a;
    EXPECT_EQ(root->ComponentCount(), 1);
    EXPECT_EQ(root->FindComponent("B"), b);
    delete root;  // deletes B; ASan / valgrind would flag a double delete
}

}  // namespace
}  // namespace tarnlok
