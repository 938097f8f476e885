/*
 * Lets TOpenDialog take its properties from a window description and show itself through the
 * replaceable Dialogs() seam. Execute packs the stored title, file name, parsed filter pairs,
 * filter index and multi-select flag into one request, and on OK keeps the returned paths.
 */
#include "platform/qt/dialogs.h"

#include "platform/qt/desktop.h"
#include "platform/qt/formfile.h"

namespace tarnlok {

void RegisterDialogComponents() { RegisterComponentClass<TOpenDialog>("TOpenDialog"); }

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Options") {
        // The flag is cleared first, so an Options list without ofAllowMultiSelect turns
        // multi-select off. The two options needing no action are accepted; any other option fails
        // the description.
        multiSelect_ = false;
        for (const std::string& option : v.AsIdentifiers()) {
            if (option == "ofAllowMultiSelect") multiSelect_ = true;
            // The desktop's chooser has no read-only box and can always be resized.
            else if (option != "ofHideReadOnly" && option != "ofEnableSizing")
                throw EFormError("unsupported dialog option " + option);
        }
    } else if (name == "Filter") {
        filter_ = v.AsString();
    } else if (name == "FilterIndex") {
        filterIndex_ = static_cast<int>(v.AsInteger());
    } else if (name == "FileName") {
        fileName_ = v.AsString();
    } else if (name == "Title") {
        title_ = v.AsString();
    } else {
        return TComponent::SetProperty(name, v);
    }
    return true;
}

bool TOpenDialog::Execute(QWidget* parent) {
    OpenFileRequest request;
    request.title = title_;
    request.fileName = fileName_;
    request.filters = ParseFilterList(filter_);
    request.filterIndex = filterIndex_;
    request.multiSelect = multiSelect_;
    auto chosen = Dialogs().OpenFiles(parent, request);
    // On cancel files_ and fileName_ keep their old values.
    if (!chosen) return false;
    files_ = *chosen;
    // FileName follows the first chosen path, or becomes empty when the dialog returns none.
    fileName_ = files_.empty() ? std::string() : files_.front();
    return true;
}

}  // namespace tarnlok
