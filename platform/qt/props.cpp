#include "platform/qt/props.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <map>

namespace tarnlok {

TColor ColorValue(const FormValue& value) {
    // Integer values pass through unchanged; anything else must be an identifier from the table,
    // or EFormError is thrown.
    if (value.kind == FormValue::Kind::Integer) return value.integer;
    static const std::map<std::string, TColor> named = {
        {"clBlack", clBlack},   {"clWhite", clWhite},       {"clBlue", clBlue},
        {"clRed", clRed},       {"clGreen", clGreen},       {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace}, {"clWindow", clWindow},   {"clNavy", 0x800000},
        {"clMaroon", 0x000080}, {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    };
    auto it = named.find(value.AsIdentifier());
    if (it == named.end()) throw EFormError("unknown colour " + value.text);
    return it->second;
}

QColor ToQColor(TColor color) {
    // Values whose top byte is all ones stand for palette roles chosen by the low byte; unlisted
    // low bytes give the Window colour.
    if ((color & 0xFF000000) == 0xFF000000) {
        QPalette p = QApplication::palette();
        switch (color & 0xFF) {
        case 8: return p.color(QPalette::WindowText);
        case 5: return p.color(QPalette::Base);
        case 15: return p.color(QPalette::Button);
        default: return p.color(QPalette::Window);
        }
    }
    // Otherwise the low byte is red, then green, then blue: 0x0080FF gives red 255, green 128,
    // blue 0.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QFont StandInFont() {
    // Of the faces that Debian's font packages bring, DejaVu Sans Condensed
    // (fonts-dejavu-extra) comes closest to the widths of the old 8-point
    // dialog face at 11 pixels: 6 pixels a character on average and 13 a
    // line, as the message box's arithmetic expects, and the window
    // descriptions' label widths within a pixel or two. Without it the
    // desktop's face is taken.
#ifdef _WIN32
    // Windows has the old face itself.
    static const QString face = QStringLiteral("MS Sans Serif");
#else
    static const QString face = QStringLiteral("DejaVu Sans Condensed");
#endif
    // Falls back to the desktop's general font when the face is not installed; the hinting below
    // applies either way.
    QFont font = QFontDatabase::hasFamily(face) ? QFont(face) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Strokes on whole pixels, as the old face had them: at this size the
    // letters stay apart and clear of the focus dots round them.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont DesignFont(const std::string& name, int height, bool bold, bool italic, bool underline, bool strikeOut) {
    static const char* const oldFaces[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma",
                                           "Microsoft Sans Serif"};
    bool mapped = false;
    for (const char* face : oldFaces)
        if (name == face) mapped = true;
    QFont font = StandInFont();
    if (!mapped && !name.empty()) font.setFamily(QString::fromStdString(name));
    // A negative height is the character height; the cell height of a
    // positive one includes the internal leading, about a fifth more.
    int pixels = height < 0 ? -height : (height * 5 + 3) / 6;
    if (pixels > 0) font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

void ControlProperties::ApplyFont(QWidget* widget) const {
    widget->setFont(DesignFont(fontName, fontHeight, fontBold, fontItalic, fontUnderline, fontStrikeOut));
}

// Returns false for names it does not know, so callers can try their own.
bool ControlProperties::Set(QWidget* w, const std::string& name, const FormValue& v) {
    if (name == "Left") {
        w->move(static_cast<int>(v.AsInteger()), w->y());
    } else if (name == "Top") {
        w->move(w->x(), static_cast<int>(v.AsInteger()));
    } else if (name == "Width") {
        w->resize(static_cast<int>(v.AsInteger()), w->height());
    } else if (name == "Height") {
        w->resize(w->width(), static_cast<int>(v.AsInteger()));
    } else if (name == "TabOrder") {
        tabOrder = static_cast<int>(v.AsInteger());
        // Also left on the widget for TForm's tab-order walk.
        w->setProperty("tabOrder", tabOrder);
    } else if (name == "TabStop") {
        tabStop = v.AsBoolean();
        // A false TabStop drops Tab focus but keeps click focus, and a widget without focus stays
        // that way. True restores nothing.
        if (!tabStop && w->focusPolicy() != Qt::NoFocus) w->setFocusPolicy(Qt::ClickFocus);
        w->setProperty("tabStop", tabStop);
    } else if (name == "Visible") {
        w->setVisible(v.AsBoolean());
    } else if (name == "Enabled") {
        w->setEnabled(v.AsBoolean());
    } else if (name == "Hint") {
        w->setToolTip(QString::fromStdString(v.AsString()));
    } else if (name == "Cursor") {
        const std::string& c = v.AsIdentifier();
        if (c == "crHandPoint") w->setCursor(Qt::PointingHandCursor);
        else if (c == "crDefault") w->unsetCursor();
        else if (c == "crHourGlass") w->setCursor(Qt::WaitCursor);
        else throw EFormError("unknown cursor " + c);
    } else if (name == "Color") {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, ToQColor(ColorValue(v)));
        w->setPalette(p);
        // Without background filling, the Window colour would not be painted.
        w->setAutoFillBackground(true);
    } else if (name == "ParentFont") {
        parentFont = v.AsBoolean();
        // True leaves the current font in place; false reapplies the stored settings.
        if (!parentFont) ApplyFont(w);
    } else if (name == "Font.Name") {
        fontName = v.AsString();
        parentFont = false;
        ApplyFont(w);
    } else if (name == "Font.Height") {
        fontHeight = static_cast<int>(v.AsInteger());
        parentFont = false;
        ApplyFont(w);
    } else if (name == "Font.Style") {
        // The listed styles replace all four flags, so an empty set clears them.
        fontBold = fontItalic = fontUnderline = fontStrikeOut = false;
        for (const std::string& s : v.AsIdentifiers()) {
            if (s == "fsBold") fontBold = true;
            else if (s == "fsItalic") fontItalic = true;
            else if (s == "fsUnderline") fontUnderline = true;
            else if (s == "fsStrikeOut") fontStrikeOut = true;
            else throw EFormError("unknown font style " + s);
        }
        parentFont = false;
        ApplyFont(w);
    } else if (name == "Font.Color") {
        QPalette p = w->palette();
        QColor c = ToQColor(ColorValue(v));
        // The colour is set in all three text roles, whichever one a widget draws its text with.
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::ButtonText, c);
        p.setColor(QPalette::Text, c);
        w->setPalette(p);
    } else if (name == "SkinData.SkinSection") {
        skinSection = v.AsString();
    } else if (name == "Align") {
        align = v.AsIdentifier();
        // Read back by TForm's alignment pass.
        w->setProperty("align", QString::fromStdString(align));
    } else {
        return false;
    }
    return true;
}

}  // namespace tarnlok
