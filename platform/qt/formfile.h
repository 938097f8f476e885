// The readable text form of a window description and its reader. The format
// is described in resources/forms/README.md.
#pragma once

#include "platform/qt/component.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnlok {

struct FormProperty;

struct FormValue {
    enum class Kind { Integer, String, Identifier, List, Record, Binary };
    Kind kind = Kind::Integer;
    long long integer = 0;
    std::string text;                  // String, Identifier; the file name of file-backed Binary
    std::vector<FormValue> list;       // List
    std::vector<FormProperty> record;  // Record
    std::vector<uint8_t> bytes;        // Binary
    int line = 0;

    // Typed access; each throws EFormError naming the line when the value
    // is of another kind.
    long long AsInteger() const;
    const std::string& AsString() const;
    const std::string& AsIdentifier() const;
    bool AsBoolean() const;                          // true / false
    std::vector<std::string> AsStrings() const;      // list of strings
    std::vector<std::string> AsIdentifiers() const;  // list of identifiers (a set)
    const std::vector<FormProperty>& AsRecord() const;
    const std::vector<FormValue>& AsList() const;
    const std::vector<uint8_t>& AsBinary() const;
};

struct FormProperty {
    std::string name;
    FormValue value;
    int line = 0;
};

struct FormHandlerLink {
    std::string event;
    std::string handler;
    int line = 0;
};

struct FormNode {
    std::string name;
    std::string className;
    std::vector<FormProperty> properties;
    std::vector<FormHandlerLink> handlers;
    std::vector<FormNode> children;
    int line = 0;
};

// Loads the bytes of a file named relative to the description.
using FormFileLoader = std::function<std::vector<uint8_t>(const std::string& relativeName)>;

// Parses a description. `sourceName` names it in error messages.
FormNode ParseForm(const std::string& text, const std::string& sourceName, const FormFileLoader& loadFile);

// Parses a description from a file or a resource (":/forms/main.form");
// binary files are looked up in its folder.
FormNode ParseFormFile(const QString& path);

// Builds the tree under an existing root: checks the root's class, applies
// its properties and handlers, creates the child components (all owned by
// the root, each placed inside the one that encloses it), then calls
// Loaded on every component, the root first, then the others in the order
// they were read. Handlers are looked up by name in `handlers`.
void ReadForm(TComponent& root, const FormNode& node, const HandlerTable& handlers);

}  // namespace tarnlok
