// Pieces of the paint path that the skinned push buttons, edits, memos and
// scroll bars share.
#pragma once

#include "platform/qt/component.h"
#include "platform/qt/formfile.h"
#include "skin/link/sCommonData.h"

#include <QColor>
#include <QImage>

class QPainter;
class QWidget;

namespace tarnlok {

// The skin can paint the control: it is ready and the control's section is resolved.
bool SkinUsable(const TsCommonData& link);

// Whether the cache must be repainted before it is shown: BGChanged, or the
// control sticks out of its parent, or the parent says so. Records whether
// the control lies wholly inside its parent.
bool CacheNeedsRepaint(TsCommonData& link);

// Copies the outer strips of `cache` (`width` logical pixels wide: top,
// left, bottom, right) onto the window at the same places.
void CopyFrameStrips(QPainter& painter, const QImage& cache, int width = 2);

// The section of the link, which must be skinned.
const TsSectionInfo& SectionOf(const TsCommonData& link);

// Gives the native text area of an edit or memo the skin colour `color`
// as its background, unless it has it already (a new palette asks for
// another paint). Returns that background.
QColor SetTextAreaColor(QWidget& control, TsColor color);

// DisabledKind of a form description: a set of dkBlended and dkGrayed.
TsDisabledKind DisabledKindValue(const FormValue& value);

}  // namespace tarnlok
