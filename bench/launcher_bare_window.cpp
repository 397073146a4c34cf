// The yardstick: a bare Qt Widgets window of the same size with a few labels.
#include "launcher_first_show.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(13, 1, 780, 596);
    window.setWindowTitle(QStringLiteral("Окно"));
    const char *captions[] = {"Первая надпись", "Вторая надпись", "Третья надпись", "Четвёртая надпись"};
    int top = 16;
    for (const char *caption : captions) {
        auto *label = new QLabel(QString::fromUtf8(caption), &window);
        label->move(16, top);
        top += 32;
    }
    new First_Show_Reporter(&window);
    window.show();
    return QApplication::exec();
}
