/*
 * Keeps a tree in which each component holds a list of the components it owns and deletes them
 * with itself. It also keeps a process-wide table from class names to factories, which
 * CreateComponent uses while a description is read. Constructing a component with an owner adds it
 * to that owner's list, and destroying it takes it out again.
 */
#include "platform/qt/component.h"

#include "platform/qt/application.h"

#include <algorithm>
#include <exception>

namespace tarnlok {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
    // Owned components are destroyed first, while this object is still whole; only then does it
    // leave its owner's list.
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

void TComponent::DestroyComponents() {
    destroying_ = true;
    // Deleting a component may delete others with it (widgets delete their
    // child widgets), which then leave this list themselves.
    while (!components_.empty()) {
        // Each child is taken off the list and cut from its owner before deletion, so its
        // destructor skips Remove on this list. The last one added goes first.
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
}

void TComponent::Insert(TComponent* child) { components_.push_back(child); }

void TComponent::Remove(TComponent* child) {
    components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Only directly owned components are searched, and the first match in insertion order wins.
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

bool TComponent::SetProperty(const std::string&, const FormValue&) { return false; }

bool TComponent::SetEvent(const std::string&, const std::any&) { return false; }

void TComponent::SetParentComponent(TComponent*) {}

// An exception leaving the handler goes to the application with its message, or with a fixed text
// for non-standard ones, and is not rethrown.
void TComponent::CallHandler(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Application().HandleException(e.what());
    } catch (...) {
        Application().HandleException("Unexpected error");
    }
}

namespace {
std::map<std::string, ComponentFactory>& Registry() {
    // A function-local static is built on first use, so registrations made during start-up never
    // meet an unconstructed map.
    static std::map<std::string, ComponentFactory> registry;
    return registry;
}
}  // namespace

void RegisterComponentClass(const std::string& className, ComponentFactory factory) {
    // Registering a name again replaces its factory.
    Registry()[className] = std::move(factory);
}

bool IsComponentClassRegistered(const std::string& className) { return Registry().count(className) != 0; }

TComponent* CreateComponent(const std::string& className, TComponent* owner) {
    auto it = Registry().find(className);
    if (it == Registry().end()) throw EFormError("Class " + className + " not found");
    return it->second(owner);
}

}  // namespace tarnlok
