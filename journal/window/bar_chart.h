// The journal's bar charts: horizontal bars of one set with a label for each category, or
// vertical bars of several sets side by side in each category with a legend on the right.
// Where every bar, tick and text goes is worked out by Lay_Out_Chart, apart from painting,
// so that it is checked without a window; the widget only paints what it answers.
#pragma once

#include "journal_view.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QFontMetricsF;

namespace jr {

struct Bar_Set {
    QString Name;
    QColor Colour;
    std::vector<double> Values; // one for each category; missing ones are 0
};

struct Chart_Data {
    // Qt::Horizontal: the categories run down the left side, the first on top, and the
    // values along the bottom. Qt::Vertical: the categories along the bottom, the first on
    // the left, and the values up the left side.
    Qt::Orientation Bars = Qt::Vertical;
    QString Title;
    QString Category_Title, Value_Title; // empty: no axis title and no room kept for one
    QStringList Categories;
    std::vector<Bar_Set> Sets;
    double Value_Max = 0; // the value axis reaches at least this, whatever the values
    bool Legend = false;
};

// A text as drawn: already elided to its box, aligned in it by Align.
struct Chart_Text {
    QString Text;
    QRectF Rect;
    int Align = Qt::AlignCenter;
};

struct Chart_Tick {
    int Value = 0;
    QLineF Grid; // across the plot, from the value axis
    QLineF Mark; // the short stroke outside the plot
    Chart_Text Label;
};

struct Chart_Bar {
    int Set = 0, Category = 0;
    QRectF Rect; // a value of 0 gives a bar of no length on the axis
};

struct Chart_Legend_Entry {
    QColor Colour; // invalid for the closing "и ещё N" line, which has no swatch
    QRectF Swatch;
    Chart_Text Label;
};

struct Chart_Geometry {
    Chart_Text Title;
    QRectF Plot;
    Chart_Text Left_Title; // to be drawn turned a quarter to the left, centred in its box
    Chart_Text Bottom_Title;
    int Value_Top = 1; // the value at the far end of the value axis
    std::vector<Chart_Tick> Ticks; // from 0 up to Value_Top
    std::vector<Chart_Text> Category_Labels; // crowded labels are thinned out
    std::vector<Chart_Bar> Bars;
    std::vector<Chart_Legend_Entry> Legend;
};

// The marks chart's values: the shares (in per cent) of marks 2..5 among the counted tests of
// a summary; empty when it counts none.
std::vector<double> Mark_Shares(const Summary &summary);

// Lays data out in area with text measured by text (axes, labels, legend) and title (the
// chart's title).
Chart_Geometry Lay_Out_Chart(const Chart_Data &data, const QRectF &area, const QFontMetricsF &text,
                             const QFontMetricsF &title);

} // namespace jr

class TBar_Chart : public QWidget {
    Q_OBJECT
public:
    explicit TBar_Chart(QWidget *parent = nullptr);

    void Set_Chart(jr::Chart_Data data);
    const jr::Chart_Data &Chart() const { return Data; }
    // For the widget's present size and fonts.
    jr::Chart_Geometry Geometry() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont Title_Font() const;

    jr::Chart_Data Data;
};
