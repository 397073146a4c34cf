#include "bar_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace jr {
namespace {

constexpr double Pad = 8; // around the chart, and between the title, the plot and the legend
constexpr double Gap = 4; // between a text and what it labels
constexpr double Mark_Length = 4;
// The share of a category's band its bars take; the rest keeps the categories apart.
constexpr double Bars_Share = 0.7;
// The legend never takes more of the width than this, however long the names in it.
constexpr double Legend_Share = 0.3;
// Far beyond any count or share the journal shows; keeps every tick value an int.
constexpr double Value_Cap = 1e8;

// A value the bars cannot show (below zero, not a number) is drawn as none.
double Shown_Value(double v) { return std::isfinite(v) && v > 0 ? std::min(v, Value_Cap) : 0; }

double Largest(const Chart_Data &data)
{
    double most = Shown_Value(data.Value_Max);
    for (const Bar_Set &set : data.Sets)
        for (double v : set.Values)
            most = std::max(most, Shown_Value(v));
    return most;
}

// The smallest of 1, 2, 5, 10, 20, 50, ... that splits 0..most into at most `steps` steps.
int Tick_Step(double most, int steps)
{
    steps = std::max(steps, 1);
    for (int base = 1;; base *= 10)
        for (int m : {1, 2, 5})
            if (std::ceil(most / (m * base)) <= steps)
                return m * base;
}

} // namespace

std::vector<double> Mark_Shares(const Summary &summary)
{
    const double counted = double(summary.Marks[0] + summary.Marks[1] + summary.Marks[2] + summary.Marks[3]);
    if (counted == 0)
        return {};
    std::vector<double> shares;
    for (uint32_t n : summary.Marks)
        shares.push_back(100 * n / counted);
    return shares;
}

Chart_Geometry Lay_Out_Chart(const Chart_Data &data, const QRectF &area, const QFontMetricsF &text,
                             const QFontMetricsF &title)
{
    Chart_Geometry g;
    const bool horizontal = data.Bars == Qt::Horizontal;
    const double line = text.height();
    const double swatch = std::round(line * 0.7);
    const QRectF inner = area.adjusted(Pad, Pad, -Pad, -Pad);
    double top = inner.top();
    if (!data.Title.isEmpty()) {
        // A title too long for one line takes two, and is cut only when two are not enough.
        const int wrap = Qt::AlignCenter | Qt::TextWordWrap;
        const QRectF wrapped = title.boundingRect(QRectF(0, 0, inner.width(), 0), wrap, data.Title);
        // Lines are a line spacing apart, which is more than a line's height in fonts with leading.
        g.Title = wrapped.height() <= 2 * title.lineSpacing() + 1 && wrapped.width() <= inner.width()
            ? Chart_Text{data.Title, QRectF(inner.left(), top, inner.width(), wrapped.height()), wrap}
            : Chart_Text{title.elidedText(data.Title, Qt::ElideRight, inner.width()),
                         QRectF(inner.left(), top, inner.width(), title.lineSpacing())};
        top += g.Title.Rect.height() + Pad;
    }

    double right = inner.right();
    double legend_width = 0;
    if (data.Legend && !data.Sets.empty()) {
        double names = 0;
        for (const Bar_Set &set : data.Sets)
            names = std::max(names, text.horizontalAdvance(set.Name));
        legend_width = std::min(swatch + Gap + names, inner.width() * Legend_Share);
        right -= legend_width + Pad;
    }

    const QString &left_title = horizontal ? data.Category_Title : data.Value_Title;
    const QString &bottom_title = horizontal ? data.Value_Title : data.Category_Title;
    const double most = Largest(data);
    // The far tick stays below twice the largest value (or is 1), so its label is never
    // wider than this one.
    const double value_label = text.horizontalAdvance(QString::number(std::max(1, 2 * int(std::ceil(most)))));
    double left_labels = value_label;
    if (horizontal) {
        left_labels = 0;
        for (const QString &c : data.Categories)
            left_labels = std::max(left_labels, text.horizontalAdvance(c));
        left_labels = std::min(left_labels, inner.width() * Legend_Share);
    }
    const double left_title_width = left_title.isEmpty() ? 0 : line + Gap;
    const double left = inner.left() + left_title_width + left_labels + Gap + Mark_Length;
    const double bottom = inner.bottom() - (bottom_title.isEmpty() ? 0 : line + Gap) - line - Gap - Mark_Length;
    // Labels centred on the far end of the value axis reach past the plot by half their size.
    const double plot_top = top + (horizontal ? 0 : line / 2);
    const double plot_right = right - (horizontal ? value_label / 2 : 0);
    g.Plot = QRectF(QPointF(left, plot_top), QPointF(std::max(left, plot_right), std::max(plot_top, bottom)));

    const double length = horizontal ? g.Plot.width() : g.Plot.height();
    const int step = Tick_Step(most, int(length / (horizontal ? value_label + line : 2 * line)));
    g.Value_Top = std::max(step, int(std::ceil(most / step)) * step);
    for (int v = 0; v <= g.Value_Top; v += step) {
        const double at = length * v / g.Value_Top;
        const QString label = QString::number(v);
        Chart_Tick tick{v, {}, {}, {}};
        if (horizontal) {
            const double x = g.Plot.left() + at, w = text.horizontalAdvance(label);
            tick.Grid = QLineF(x, g.Plot.bottom(), x, g.Plot.top());
            tick.Mark = QLineF(x, g.Plot.bottom(), x, g.Plot.bottom() + Mark_Length);
            tick.Label = {label, QRectF(x - w / 2, g.Plot.bottom() + Mark_Length + Gap, w, line)};
        } else {
            const double y = g.Plot.bottom() - at;
            tick.Grid = QLineF(g.Plot.left(), y, g.Plot.right(), y);
            tick.Mark = QLineF(g.Plot.left() - Mark_Length, y, g.Plot.left(), y);
            tick.Label = {label,
                          QRectF(g.Plot.left() - Mark_Length - Gap - value_label, y - line / 2, value_label, line),
                          Qt::AlignRight | Qt::AlignVCenter};
        }
        g.Ticks.push_back(tick);
    }

    const int categories = int(data.Categories.size());
    const double band = categories ? (horizontal ? g.Plot.height() : g.Plot.width()) / categories : 0;
    const double first = horizontal ? g.Plot.top() : g.Plot.left();
    // Labels down the side closer than a line apart would run into each other: every k-th stays.
    const int every = horizontal && band > 0 ? std::max(1, int(std::ceil(line / band))) : 1;
    const double thickness = data.Sets.empty() ? 0 : band * Bars_Share / double(data.Sets.size());
    for (int c = 0; c < categories; ++c) {
        const double from = first + c * band;
        const QString &name = data.Categories[c];
        if (horizontal && c % every == 0)
            g.Category_Labels.push_back(
                {text.elidedText(name, Qt::ElideRight, left_labels),
                 QRectF(g.Plot.left() - Mark_Length - Gap - left_labels, from + (band - line) / 2, left_labels, line),
                 Qt::AlignRight | Qt::AlignVCenter});
        else if (!horizontal)
            g.Category_Labels.push_back({text.elidedText(name, Qt::ElideRight, band),
                                         QRectF(from, g.Plot.bottom() + Mark_Length + Gap, band, line)});
        for (size_t s = 0; s < data.Sets.size(); ++s) {
            const std::vector<double> &values = data.Sets[s].Values;
            const double value = size_t(c) < values.size() ? Shown_Value(values[size_t(c)]) : 0;
            const double bar = length * value / g.Value_Top;
            const double at = from + band * (1 - Bars_Share) / 2 + double(s) * thickness;
            g.Bars.push_back({int(s), c,
                              horizontal ? QRectF(g.Plot.left(), at, bar, thickness)
                                         : QRectF(at, g.Plot.bottom() - bar, thickness, bar)});
        }
    }

    if (!left_title.isEmpty())
        g.Left_Title = {text.elidedText(left_title, Qt::ElideRight, g.Plot.height()),
                        QRectF(inner.left(), g.Plot.top(), line, g.Plot.height())};
    if (!bottom_title.isEmpty())
        g.Bottom_Title = {text.elidedText(bottom_title, Qt::ElideRight, g.Plot.width()),
                          QRectF(g.Plot.left(), inner.bottom() - line, g.Plot.width(), line)};

    // The names that do not fit one under another give way to a line saying how many more.
    const int rows = std::max(0, int((inner.bottom() - top) / line));
    const int sets = int(data.Sets.size());
    const int lines = std::min(sets, rows);
    if (legend_width > 0 && lines > 0) {
        const int named = sets <= rows ? sets : rows - 1;
        const double left_edge = inner.right() - legend_width;
        double y = std::clamp(g.Plot.center().y() - lines * line / 2, top, inner.bottom() - lines * line);
        for (int s = 0; s < named; ++s, y += line)
            g.Legend.push_back(
                {data.Sets[size_t(s)].Colour,
                 QRectF(left_edge, y + (line - swatch) / 2, swatch, swatch),
                 {text.elidedText(data.Sets[size_t(s)].Name, Qt::ElideRight, legend_width - swatch - Gap),
                  QRectF(left_edge + swatch + Gap, y, legend_width - swatch - Gap, line),
                  Qt::AlignLeft | Qt::AlignVCenter}});
        if (named < lines)
            g.Legend.push_back(
                {QColor(),
                 QRectF(),
                 {text.elidedText(QStringLiteral("и ещё %1").arg(sets - named), Qt::ElideRight, legend_width),
                  QRectF(left_edge, y, legend_width, line), Qt::AlignLeft | Qt::AlignVCenter}});
    }
    return g;
}

} // namespace jr

namespace {

void Draw(QPainter &p, const jr::Chart_Text &t) { p.drawText(t.Rect, t.Align, t.Text); }

} // namespace

TBar_Chart::TBar_Chart(QWidget *parent) : QWidget(parent) {}

void TBar_Chart::Set_Chart(jr::Chart_Data data)
{
    Data = std::move(data);
    update();
}

QFont TBar_Chart::Title_Font() const
{
    QFont f = font();
    f.setBold(true);
    return f;
}

jr::Chart_Geometry TBar_Chart::Geometry() const
{
    return jr::Lay_Out_Chart(Data, QRectF(rect()), QFontMetricsF(font()), QFontMetricsF(Title_Font()));
}

QSize TBar_Chart::minimumSizeHint() const { return {240, 200}; }

QSize TBar_Chart::sizeHint() const { return {480, 300}; }

void TBar_Chart::paintEvent(QPaintEvent *)
{
    const jr::Chart_Geometry g = Geometry();
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QColor ink = palette().text().color();
    p.setPen(ink);
    p.setFont(Title_Font());
    Draw(p, g.Title);
    p.setFont(font());
    for (const jr::Chart_Tick &t : g.Ticks) {
        p.setPen(palette().midlight().color());
        p.drawLine(t.Grid);
        p.setPen(ink);
        p.drawLine(t.Mark);
        Draw(p, t.Label);
    }
    for (const jr::Chart_Bar &b : g.Bars)
        p.fillRect(b.Rect, Data.Sets[size_t(b.Set)].Colour);
    p.drawLine(g.Plot.topLeft(), g.Plot.bottomLeft());
    p.drawLine(g.Plot.bottomLeft(), g.Plot.bottomRight());
    for (const jr::Chart_Text &t : g.Category_Labels)
        Draw(p, t);
    Draw(p, g.Bottom_Title);
    const QRectF side = g.Left_Title.Rect;
    p.save();
    p.translate(side.center());
    p.rotate(-90);
    p.drawText(QRectF(-side.height() / 2, -side.width() / 2, side.height(), side.width()), Qt::AlignCenter,
               g.Left_Title.Text);
    p.restore();
    for (const jr::Chart_Legend_Entry &e : g.Legend) {
        if (e.Colour.isValid())
            p.fillRect(e.Swatch, e.Colour);
        Draw(p, e.Label);
    }
}
