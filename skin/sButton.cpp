/*
 * Implements the push button and its bitmap variant. The constructor turns off Qt's own
 * default-button handling and routes clicked into Clicked, which first sets the parent form's
 * modal result and then runs the OnClick handler. Default and Cancel are stored on the button and
 * pushed to the form by RegisterRoles, which runs both on each change and when the button gets a
 * new parent, so a role set before the button has a form is applied once it has one. SetProperty
 * and SetEvent map form-description names onto these members.
 */
#include "skin/sButton.h"

#include "platform/qt/forms.h"

namespace tarnlok {

namespace {
ComponentRegistration<TsButton> buttonRegistration("TsButton");
ComponentRegistration<TsBitBtn> bitBtnRegistration("TsBitBtn");

// A name's index in the table is its result: "mrOk" gives 1, "mrYesToAll" gives 10; an unknown
// name throws EFormError.
int ModalResultByName(const std::string& name) {
    static const char* const names[] = {"mrNone",  "mrOk", "mrCancel", "mrAbort", "mrRetry",   "mrIgnore",
                                        "mrYes",   "mrNo", "mrAll",    "mrNoToAll", "mrYesToAll"};
    for (int i = 0; i < 11; ++i)
        if (name == names[i]) return i;
    throw EFormError("unknown modal result " + name);
}
}  // namespace

TsButton::TsButton(TComponent* owner) : TsSkinnedControl<QPushButton>(owner) {
    // Enter and Escape are the form's business, not the focused button's.
    setAutoDefault(false);
    setDefault(false);
    props_.skinSection = "BUTTON";
    QObject::connect(this, &QPushButton::clicked, [this] { Clicked(); });
}

void TsButton::SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

std::string TsButton::Caption() const { return text().toStdString(); }

void TsButton::Clicked() {
    // The modal result is set before the handler runs, and only when it is non-zero.
    if (modalResult_ != 0)
        if (TForm* form = ParentForm(this)) form->SetModalResult(modalResult_);
    if (onClick_) CallHandler([this] { onClick_(this); });
}

void TsButton::SetDefault(bool value) {
    default_ = value;
    RegisterRoles();
}

void TsButton::SetCancel(bool value) {
    cancel_ = value;
    RegisterRoles();
}

// A role is cleared on the form only when this button holds it, so turning off Default here never
// removes another button's role. With no form yet, the flags wait for SetParentComponent.
void TsButton::RegisterRoles() {
    TForm* form = ParentForm(this);
    if (!form) return;
    if (default_) form->SetDefaultButton(this);
    else if (form->DefaultButton() == this) form->SetDefaultButton(nullptr);
    if (cancel_) form->SetCancelButton(this);
    else if (form->CancelButton() == this) form->SetCancelButton(nullptr);
}

void TsButton::SetParentComponent(TComponent* parent) {
    TsSkinnedControl<QPushButton>::SetParentComponent(parent);
    // Runs after the base has attached the button, so ParentForm finds the new form.
    RegisterRoles();
}

bool TsButton::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        SetCaption(v.AsString());
    } else if (name == "ModalResult") {
        // Accepts a plain integer, taken as it is, or an identifier looked up by name.
        modalResult_ = v.kind == FormValue::Kind::Integer ? static_cast<int>(v.integer)
                                                          : ModalResultByName(v.AsIdentifier());
    } else if (name == "Default") {
        SetDefault(v.AsBoolean());
    } else if (name == "Cancel") {
        SetCancel(v.AsBoolean());
    } else {
        // Unknown names go to the base, whose answer tells the caller whether the name was
        // handled.
        return TsSkinnedControl<QPushButton>::SetProperty(name, v);
    }
    return true;
}

bool TsButton::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnClick") {
        // Replaces any earlier OnClick handler.
        onClick_ = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    return TsSkinnedControl<QPushButton>::SetEvent(event, handler);
}

}  // namespace tarnlok
