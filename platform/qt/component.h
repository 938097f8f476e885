// Components: named objects that own other components, are created by class
// name while a form description is read, receive their properties from it and
// are told when the whole tree has been read.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace tarnlok {

struct FormValue;

// Raised for a form description that cannot be read or applied.
class EFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Event handlers are looked up by name in the form that reads the
// description; each component knows the std::function type of each event.
using HandlerTable = std::map<std::string, std::any>;

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    virtual std::string ClassName() const = 0;

    // Owned components in the order they were added.
    const std::vector<TComponent*>& Components() const { return components_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* FindComponent(const std::string& name) const;
    // The owned component of that name and class; throws EFormError when the
    // description lacks it.
    template <typename T>
    T* FindRequired(const std::string& name) const {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (!c) throw EFormError("The window description lacks " + name);
        return c;
    }

    bool Loading() const { return loading_; }
    bool Destroying() const { return destroying_; }

    // Sets one property from a form description. Dotted names reach into
    // sub-objects ("Font.Height"). Returns false for a property the class
    // does not have; a value of the wrong kind throws EFormError.
    virtual bool SetProperty(const std::string& name, const FormValue& value);
    // Binds an event ("OnClick") to a handler taken from the form's table.
    // Returns false for an event the class does not have.
    virtual bool SetEvent(const std::string& event, const std::any& handler);
    // Places the component inside the one that encloses it in the
    // description. Visual components become children of its widget.
    virtual void SetParentComponent(TComponent* parent);
    // The widget of a visual component, nullptr for non-visual ones.
    virtual QWidget* Widget() { return nullptr; }
    // Where child controls of this component go (a form's client area).
    virtual QWidget* ContainerWidget() { return Widget(); }

    // Called once the whole description has been read and applied.
    virtual void Loaded() {}

    void BeginLoading() { loading_ = true; }
    void EndLoading() { loading_ = false; }

protected:
    // Calls an event handler; an exception that leaves it is reported by the
    // application and ends the user action, as for any unhandled exception.
    static void CallHandler(const std::function<void()>& call);
    // Stops destruction from reaching owned components twice.
    void DestroyComponents();

private:
    void Insert(TComponent* child);
    void Remove(TComponent* child);

    TComponent* owner_ = nullptr;
    std::string name_;
    std::vector<TComponent*> components_;
    bool loading_ = false;
    bool destroying_ = false;
};

// Typed access to an event handler taken from a HandlerTable.
template <typename Fn>
Fn HandlerAs(const std::any& handler, const std::string& event) {
    if (const Fn* fn = std::any_cast<Fn>(&handler)) return *fn;
    throw EFormError("The handler bound to " + event + " does not have the signature of that event");
}

using TNotifyEvent = std::function<void(TComponent* sender)>;
// `key` is the typed character; setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(TComponent* sender, char16_t& key)>;
// `key` is the virtual key code (13 for Enter); `shift` a set of ssShift,
// ssAlt, ssCtrl bits.
using TKeyEvent = std::function<void(TComponent* sender, int& key, unsigned shift)>;
enum ShiftState : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// Creating components by class name. Each library that has component
// classes names them in one function (RegisterDialogComponents,
// RegisterSkinComponents), and the program calls those once at start-up,
// before it reads a window description.
using ComponentFactory = std::function<TComponent*(TComponent* owner)>;

void RegisterComponentClass(const std::string& className, ComponentFactory factory);
// Registers class T, which needs a constructor taking the owner.
template <typename T>
void RegisterComponentClass(const std::string& className) {
    RegisterComponentClass(className, [](TComponent* owner) -> TComponent* { return new T(owner); });
}
bool IsComponentClassRegistered(const std::string& className);
// Throws EFormError for an unknown class.
TComponent* CreateComponent(const std::string& className, TComponent* owner);

}  // namespace tarnlok
