// A stored answer drawn on the module's own diagram: the student's points and the
// expected ones in two colours that differ in shape as well.
#pragma once

#include "journal_data.h"

#include <QColor>
#include <QImage>

namespace jr {

// Filled dots: what the student marked (for a choice question, the question's red point).
inline const QColor Student_Colour{0xd8, 0x43, 0x15};
// Rings: the points the answer key expects.
inline const QColor Expected_Colour{0x15, 0x65, 0xc0};

// The diagram the student showed with his points and the expected points on it; when the
// key expects another diagram, that one is drawn beside it with the expected points, each
// picture captioned.
QImage Answer_Picture(const Answer &answer);

} // namespace jr
