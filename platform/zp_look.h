// Fonts and text colours of the windows' controls, as the layouts give them: a family, a
// size in pixels and a colour.
#pragma once

#include "zp_export.h"

#include <QColor>
#include <QFont>

class QWidget;

namespace zp {

struct Font_Look {
    bool Bold = false;
    bool Italic = false;
    // Whole-pixel glyph advances, as on the screens a layout was measured on.
    bool Full_Hinting = false;
};

// family is Latin-1 and copied: Qt's font cache outlives a section library and keeps the
// family names it was asked for, so a name must not point into the library's constant data.
ZP_API QFont Font_Px(const char *family, int pixels, Font_Look look = {});

// The colour of a control's text (its window-text colour).
ZP_API void Set_Text_Colour(QWidget *widget, const QColor &colour);

} // namespace zp
