/*
 * Reads window descriptions in two stages. First, a recursive-descent Parser turns the text into a
 * FormNode tree of named, classed nodes holding properties, handler links and children, with every
 * value typed and tagged with its line. Then ReadForm walks that tree against an existing root: it
 * creates each child through the class registry, makes the root its owner and places it inside the
 * component of the enclosing node. Binary values can come from files beside the description, read
 * through a loader the caller supplies. Loaded runs only after the whole tree has been applied,
 * and problems are thrown as EFormError.
 */
#include "platform/qt/formfile.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace tarnlok {

namespace {

// Words for value kinds in messages such as "expected a string, found a number". A kind outside
// the enumeration reads as "a value".
std::string KindName(FormValue::Kind kind) {
    switch (kind) {
    case FormValue::Kind::Integer: return "a number";
    case FormValue::Kind::String: return "a string";
    case FormValue::Kind::Identifier: return "a name";
    case FormValue::Kind::List: return "a list";
    case FormValue::Kind::Record: return "a record";
    case FormValue::Kind::Binary: return "binary data";
    }
    return "a value";
}

[[noreturn]] void WrongKind(const FormValue& v, FormValue::Kind wanted) {
    throw EFormError("line " + std::to_string(v.line) + ": expected " + KindName(wanted) + ", found " +
                     KindName(v.kind));
}

// Every As accessor starts here, so asking for the wrong kind throws with the value's own line
// instead of returning an unset field.
void Expect(const FormValue& v, FormValue::Kind kind) {
    if (v.kind != kind) WrongKind(v, kind);
}

}  // namespace

long long FormValue::AsInteger() const {
    Expect(*this, Kind::Integer);
    return integer;
}

const std::string& FormValue::AsString() const {
    Expect(*this, Kind::String);
    return text;
}

const std::string& FormValue::AsIdentifier() const {
    Expect(*this, Kind::Identifier);
    return text;
}

// A boolean is written as the bare name true or false. Any other name, or a quoted "true", is an
// error.
bool FormValue::AsBoolean() const {
    Expect(*this, Kind::Identifier);
    if (text == "true") return true;
    if (text == "false") return false;
    throw EFormError("line " + std::to_string(line) + ": expected true or false, found " + text);
}

// Elements are checked one by one, so a list holding a number fails with that element's line. An
// empty list gives an empty vector.
std::vector<std::string> FormValue::AsStrings() const {
    Expect(*this, Kind::List);
    std::vector<std::string> out;
    for (const FormValue& v : list) out.push_back(v.AsString());
    return out;
}

std::vector<std::string> FormValue::AsIdentifiers() const {
    Expect(*this, Kind::List);
    std::vector<std::string> out;
    for (const FormValue& v : list) out.push_back(v.AsIdentifier());
    return out;
}

const std::vector<FormProperty>& FormValue::AsRecord() const {
    Expect(*this, Kind::Record);
    return record;
}

const std::vector<FormValue>& FormValue::AsList() const {
    Expect(*this, Kind::List);
    return list;
}

const std::vector<uint8_t>& FormValue::AsBinary() const {
    Expect(*this, Kind::Binary);
    return bytes;
}

namespace {

// Walks the whole text with one read position and a line counter. Most steps skip blanks and
// comments first, advance past what they accept and fail at the current line on anything else.
class Parser {
public:
    Parser(const std::string& text, const std::string& source, const FormFileLoader& load)
        : s_(text), source_(source), load_(load) {}

    // A description holds exactly one root node; anything but blanks and comments after its
    // closing brace is rejected.
    FormNode ParseDocument() {
        Skip();
        FormNode root = ParseNode(ReadName("a component name"));
        Skip();
        if (pos_ < s_.size()) Fail("text after the end of the root component");
        return root;
    }

private:
    // Messages carry the source name and current line, as in "main.form:12: expected '{'".
    [[noreturn]] void Fail(const std::string& what) const {
        throw EFormError(source_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Skips spaces, tabs, carriage returns, newlines and '#' comments to the end of the line. Only
    // newlines advance line_, so the comment loop stops before its newline and leaves it to be
    // counted.
    void Skip() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Peeks skip blanks first, so a caller that then advances pos_ steps over the peeked text, not
    // over whitespace.
    bool Peek(char c) {
        Skip();
        return pos_ < s_.size() && s_[pos_] == c;
    }

    bool PeekText(const char* t) {
        Skip();
        // At the end of the text the compared range is empty, so the result is false rather than
        // an exception.
        return s_.compare(pos_, std::char_traits<char>::length(t), t) == 0;
    }

    void Take(char c) {
        if (!Peek(c)) Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    static bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    // Names may hold dots, so "Font.Height" is read as one name and handed whole to SetProperty.
    // Digits cannot start a name, which lets ParseValue tell numbers apart.
    static bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

    std::string ReadName(const char* what) {
        Skip();
        if (pos_ >= s_.size() || !NameStart(s_[pos_])) Fail(std::string("expected ") + what);
        size_t start = pos_;
        while (pos_ < s_.size() && NameChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // name ':' Class '{' items '}'
    FormNode ParseNode(const std::string& name) {
        // Called with the name already read and nothing skipped since, so line_ is still the
        // name's line.
        FormNode node;
        node.name = name;
        node.line = line_;
        Take(':');
        node.className = ReadName("a class name");
        Take('{');
        // The token after each item name decides its kind: ':' opens a child node, "->" links an
        // event to a handler, and anything else must be '=' and a value. So "Button1: TButton {
        // Caption = "OK" OnClick -> Button1Click }" gives a node with one property and one handler
        // link.
        while (!Peek('}')) {
            // Without this check, a missing brace would be reported as a missing property name.
            if (pos_ >= s_.size()) Fail("missing '}' for " + name);
            // The item's own line is kept, so ApplyNode reports errors where the item starts
            // rather than where its value ended.
            int line = line_;
            std::string item = ReadName("a property, handler or component");
            if (Peek(':')) {
                node.children.push_back(ParseNode(item));
            } else if (PeekText("->")) {
                pos_ += 2;
                node.handlers.push_back({item, ReadName("a handler name"), line});
            } else {
                Take('=');
                node.properties.push_back({item, ParseValue(), line});
            }
        }
        Take('}');
        return node;
    }

    FormValue ParseValue() {
        Skip();
        FormValue v;
        v.line = line_;
        if (pos_ >= s_.size()) Fail("expected a value");
        char c = s_[pos_];
        if (c == '"') {
            v.kind = FormValue::Kind::String;
            v.text = ReadString();
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = FormValue::Kind::Integer;
            v.integer = ReadInteger();
        } else if (c == '[') {
            ++pos_;
            v.kind = FormValue::Kind::List;
            // Items are separated by commas, with none after the last. "[]" is empty and "[a, b]"
            // has two items, while "[a,]" fails because the value parser then meets ']'.
            if (!Peek(']')) {
                for (;;) {
                    v.list.push_back(ParseValue());
                    if (Peek(']')) break;
                    Take(',');
                }
            }
            Take(']');
        } else if (c == '{') {
            ++pos_;
            v.kind = FormValue::Kind::Record;
            // A record is a run of name = value pairs with no separator; they are kept in order,
            // repeats included.
            while (!Peek('}')) {
                if (pos_ >= s_.size()) Fail("missing '}'");
                int line = line_;
                std::string name = ReadName("a property name");
                Take('=');
                v.record.push_back({name, ParseValue(), line});
            }
            Take('}');
        } else {
            std::string name = ReadName("a value");
            // file and hex are keywords only when '(' follows; otherwise they are ordinary
            // identifiers.
            if (name == "file" && Peek('(')) {
                Take('(');
                v.kind = FormValue::Kind::Binary;
                v.text = ReadString();
                Take(')');
                // The name is checked before the loader runs, and a loader failure is rethrown
                // with this parser's position.
                CheckRelative(v.text);
                try {
                    v.bytes = load_(v.text);
                } catch (const std::exception& e) {
                    Fail(e.what());
                }
            } else if (name == "hex" && Peek('(')) {
                Take('(');
                v.kind = FormValue::Kind::Binary;
                v.bytes = ReadHex(ReadString());
                Take(')');
            } else {
                v.kind = FormValue::Kind::Identifier;
                v.text = name;
            }
        }
        return v;
    }

    // Files beside the description are named relative to its folder and may
    // not leave it.
    void CheckRelative(const std::string& name) {
        // Rejects empty names, names starting with a slash or backslash, and any name holding ':'.
        if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
            Fail("file names must be relative to the description: " + name);
        // Each segment between slashes or backslashes is compared whole. So "img/../x.png" and
        // "..\x" fail, while "a..b/x" passes.
        size_t start = 0;
        while (start <= name.size()) {
            size_t end = name.find_first_of("/\\", start);
            if (end == std::string::npos) end = name.size();
            if (name.compare(start, end - start, "..") == 0 && end - start == 2)
                Fail("file names may not leave the description's folder: " + name);
            start = end + 1;
        }
    }

    std::string ReadString() {
        Skip();
        if (pos_ >= s_.size() || s_[pos_] != '"') Fail("expected a string");
        ++pos_;
        std::string out;
        for (;;) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') Fail("unterminated string");
            char c = s_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) Fail("unterminated string");
            char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: Fail(std::string("unknown escape \\") + e);
            }
        }
        // Adjacent strings join, so long texts can be split over lines.
        if (Peek('"')) out += ReadString();
        return out;
    }

    // Called with pos_ on '-' or a digit. Digits after "0x" are hexadecimal, others decimal, and
    // the sign is applied after conversion. "-0x1F" reads 1F in base 16 as 31 and returns -31; in
    // "12ab" reading stops before "a".
    long long ReadInteger() {
        size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        int base = 10;
        if (s_.compare(pos_, 2, "0x") == 0) {
            base = 16;
            pos_ += 2;
        }
        size_t digits = pos_;
        while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_])) &&
               (base == 16 || std::isdigit(static_cast<unsigned char>(s_[pos_]))))
            ++pos_;
        // A bare '-' or "0x" with no digit after it is rejected.
        if (pos_ == digits) Fail("expected a number");
        try {
            long long value = std::stoll(s_.substr(digits, pos_ - digits), nullptr, base);
            return s_[start] == '-' ? -value : value;
        } catch (const std::exception&) {
            // std::stoll throws for values beyond long long; Fail never returns, so no value
            // follows the catch.
            Fail("number out of range");
        }
    }

    // Blanks between digits are ignored and digits pair up high nibble first. So "0a ff" gives the
    // bytes 10 and 255, and a digit left without a partner fails.
    std::vector<uint8_t> ReadHex(const std::string& text) {
        std::vector<uint8_t> out;
        int high = -1;
        for (char c : text) {
            if (c == ' ' || c == '\n' || c == '\t') continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) Fail("bad hexadecimal digit");
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            if (high < 0) {
                high = d;
            } else {
                out.push_back(static_cast<uint8_t>(high * 16 + d));
                high = -1;
            }
        }
        if (high >= 0) Fail("odd number of hexadecimal digits");
        return out;
    }

    // The text and loader are held by reference, so both must outlive the parser. ParseForm builds
    // and uses it within one expression.
    const std::string& s_;
    std::string source_;
    const FormFileLoader& load_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Applies one node in a fixed order: properties, then event links, then children, each child
// created and fully applied before the next. Every child is owned by root and checked against
// root's components, so child names must be unique across the whole description.
// SetParentComponent places each child inside the component of the enclosing node.
void ApplyNode(TComponent& component, const FormNode& node, TComponent& root, const HandlerTable& handlers,
               std::vector<TComponent*>& created) {
    for (const FormProperty& p : node.properties) {
        bool known = false;
        try {
            // A kind error is prefixed with the property's line and node.property path. A false
            // result means the class lacks the property, so unknown names never pass silently.
            known = component.SetProperty(p.name, p.value);
        } catch (const EFormError& e) {
            throw EFormError("line " + std::to_string(p.line) + ": " + node.name + "." + p.name + ": " + e.what());
        }
        if (!known)
            throw EFormError("line " + std::to_string(p.line) + ": " + node.className + " has no property " +
                             p.name);
    }
    for (const FormHandlerLink& h : node.handlers) {
        // Handler names are looked up in the table given for the root, and the message names the
        // root's class. A false SetEvent means the component's class has no such event.
        auto it = handlers.find(h.handler);
        if (it == handlers.end())
            throw EFormError("line " + std::to_string(h.line) + ": " + root.ClassName() + " has no handler " +
                             h.handler);
        if (!component.SetEvent(h.event, it->second))
            throw EFormError("line " + std::to_string(h.line) + ": " + node.className + " has no event " + h.event);
    }
    for (const FormNode& childNode : node.children) {
        if (root.FindComponent(childNode.name))
            throw EFormError("line " + std::to_string(childNode.line) + ": a component named " + childNode.name +
                             " already exists");
        TComponent* child = CreateComponent(childNode.className, &root);
        child->SetName(childNode.name);
        // The child is marked as loading and recorded before its properties are applied, so
        // ReadForm can later end loading and call Loaded on it. This leaves created holding the
        // root, then every child in description order, parents before their children.
        child->BeginLoading();
        created.push_back(child);
        // Parenting comes before the properties, so they are applied to a control already inside
        // its container.
        child->SetParentComponent(&component);
        ApplyNode(*child, childNode, root, handlers, created);
    }
}

}  // namespace

// The loader is called for each file(...) value during parsing, and the returned tree holds the
// bytes it read.
FormNode ParseForm(const std::string& text, const std::string& sourceName, const FormFileLoader& loadFile) {
    return Parser(text, sourceName, loadFile).ParseDocument();
}

FormNode ParseFormFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFormError("Cannot open the window description " + path.toStdString());
    QByteArray data = file.readAll();
    // The loader is bound to the description's folder, so file("img/logo.png") in
    // /app/forms/main.form opens /app/forms/img/logo.png.
    QString folder = QFileInfo(path).path();
    auto load = [&folder](const std::string& name) {
        QFile f(folder + "/" + QString::fromStdString(name));
        if (!f.open(QIODevice::ReadOnly)) throw EFormError("Cannot open " + name);
        QByteArray b = f.readAll();
        return std::vector<uint8_t>(b.begin(), b.end());
    };
    return ParseForm(data.toStdString(), path.toStdString(), load);
}

void ReadForm(TComponent& root, const FormNode& node, const HandlerTable& handlers) {
    // The root must be of the class the description names; the root's name is also taken from the
    // description.
    if (node.className != root.ClassName())
        throw EFormError("The description is of " + node.className + ", not of " + root.ClassName());
    root.SetName(node.name);
    root.BeginLoading();
    std::vector<TComponent*> created{&root};
    // On failure the root leaves the loading state and the error passes on. Components created so
    // far stay owned by the root, and no Loaded call is made.
    try {
        ApplyNode(root, node, root, handlers, created);
    } catch (...) {
        root.EndLoading();
        throw;
    }
    // Only after everything is applied does each component leave loading and receive Loaded: the
    // root first, then the children in description order. By then every component has all its
    // properties and links.
    for (TComponent* c : created) {
        c->EndLoading();
        c->Loaded();
    }
}

}  // namespace tarnlok
