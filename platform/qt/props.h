// Property values shared by the visual components: colours, fonts, cursors
// and the common control properties of a form description.
#pragma once

#include "platform/qt/formfile.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <string>

class QWidget;

namespace tarnlok {

// Colours are 0x00BBGGRR numbers or named colours (clBlack, clWindowText...).
using TColor = int64_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
// System colours carry the high byte 0xFF and a slot number.
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);

TColor ColorValue(const FormValue& value);
QColor ToQColor(TColor color);

// The face that stands in for "MS Sans Serif" and the other bitmap faces of
// the old desktop: the installed face whose widths come closest.
QFont StandInFont();

// The design font: "MS Sans Serif" and other bitmap faces of the old
// desktop map to the stand-in face; a negative height is the character
// height in pixels at 96 dpi, a positive one the cell height.
QFont DesignFont(const std::string& name, int height, bool bold, bool italic, bool underline, bool strikeOut);

// Geometry, text and appearance properties that every visual component
// understands. Returns false for names it does not know.
struct ControlProperties {
    int tabOrder = -1;
    bool tabStop = true;
    bool parentFont = true;
    std::string fontName = "MS Sans Serif";
    int fontHeight = -11;
    bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrikeOut = false;
    std::string skinSection;
    std::string align = "alNone";

    bool Set(QWidget* widget, const std::string& name, const FormValue& value);
    void ApplyFont(QWidget* widget) const;
};

}  // namespace tarnlok
