// Readable Qt values in the messages of failed expectations.
#pragma once

#include <QDebug>
#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>

// Google Test calls these overloads to print values in failure messages; text is quoted and
// converted to UTF-8.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// Prints the list inside braces, each item quoted and followed by a space.
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    for (const QString &text : texts) {
        PrintTo(text, out);
        *out << ' ';
    }
    *out << '}';
}

// Prints the rectangle as "x,y widthxheight".
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
