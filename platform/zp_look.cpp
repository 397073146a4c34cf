/*
 * Builds the fonts and text colours that windows set on their controls: a font from a family and a
 * pixel size, and a control's text colour.
 */
#include "zp_look.h"

#include <QPalette>
#include <QWidget>

namespace zp {

QFont Font_Px(const char *family, int pixels, Font_Look look)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(look.Bold);
    font.setItalic(look.Italic);
    if (look.Full_Hinting)
        font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void Set_Text_Colour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    // Only the window-text role changes; the control keeps every other colour of its current
    // palette.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace zp
