// A stored answer drawn with the module's own pictures: the diagram with the student's
// points and the expected ones, and for a crank question the scheme with the student's crank
// and the positions the key allows. Each kind of mark differs in shape as well as colour, so
// the sheet reads on a black-and-white printer too.
#pragma once

#include "journal_data.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <optional>

namespace jr {

// Filled dots: what the student marked; on a scheme, the student's crank pin.
inline const QColor Student_Colour{0xd8, 0x43, 0x15};
// Rings: the points the answer key expects; on a scheme, the arc of allowed crank positions.
inline const QColor Expected_Colour{0x15, 0x65, 0xc0};
// Diamond: the red point a crank question puts on its diagram.
inline const QColor Question_Colour{0xc0, 0x00, 0x00};

// The allowed positions' arc runs this far outside the crank pin's circle.
inline constexpr double Allowed_Arc_Gap = 9.0;

// Where the panels of an answer's picture lie (their top left corners); a panel that the
// answer does not need is absent.
struct Answer_Layout {
    std::optional<QPoint> Student_Diagram, Expected_Diagram, Student_Scheme, Expected_Scheme;
    int Expected_Diag = 0; // the diagram drawn in the expected panel
    int Expected_Sch = 0; // the scheme whose allowed positions are drawn
    QSize Size;
};

Answer_Layout Layout_Of(const Answer &answer);

// The diagram the student showed with his points and the expected points on it; when the
// key expects another diagram, that one beside it with the expected points. A crank question
// adds its scheme with the student's crank and the arc of the allowed positions (on a scheme
// of its own when the student showed another one). A caption above each panel and a legend
// line below.
QImage Answer_Picture(const Answer &answer);

} // namespace jr
