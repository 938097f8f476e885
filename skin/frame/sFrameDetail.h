// What the parts of the form frame skinner (sSkinProvider*.cpp) share
// besides the class itself; not for use outside skin/frame.
#pragma once

#include "skin/model/sSkinTables.h"

#include <QSize>

#include <algorithm>

namespace tarnlok::frame_detail {

// Width and height of one state image of a mask.
inline QSize GlyphSize(const TsMaskInfo& m) {
    if (!m.Bmp.isNull()) return QSize(m.Bmp.width() / 3, m.Bmp.height() / 2);
    const int n = std::max<int>(1, m.ImageCount);
    return QSize(m.R.Width() / n, m.R.Height() / (m.MaskType + 1));
}

}  // namespace tarnlok::frame_detail
