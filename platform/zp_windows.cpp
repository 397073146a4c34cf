/*
 * Finds a top-level Qt widget by its meta-object class name and exact title, and turns a numbered
 * window message into a posted QEvent of type 1000 + message. While any message box of this layer
 * is open, zp_post_message stores the receiver and event type in one process-wide list instead of
 * posting. detail::Release_Held_Messages empties that list and posts what it held, in order,
 * skipping receivers destroyed meanwhile.
 */
#include "zplatform.h"
#include "zp_internal.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

// Receiver is a QPointer, which turns null when the window is destroyed, so a held message to a
// closed window is dropped on release.
struct Held_Message {
    QPointer<QObject> Receiver;
    QEvent::Type Type;
};

// Messages posted while a box was open; queued in order once the last box closes.
std::vector<Held_Message> &Held_Messages()
{
    static std::vector<Held_Message> held;
    return held;
}

QEvent::Type Event_Type_Of(unsigned int message) { return static_cast<QEvent::Type>(1000 + message); }

} // namespace

namespace zp {

QWidget *Find_Top_Level_Window(const char *class_name, const QString &title)
{
    if (class_name == nullptr || qApp == nullptr)
        return nullptr;
    const QByteArrayView wanted(class_name);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (QByteArrayView(window->metaObject()->className()) == wanted && window->windowTitle() == title) {
            return window;
        }
    }
    return nullptr;
}

namespace detail {

void Release_Held_Messages()
{
    // Taking the whole list out first leaves the shared one empty, so each held message is posted
    // at most once.
    auto held = std::exchange(Held_Messages(), {});
    for (const Held_Message &message : held) {
        if (message.Receiver)
            QCoreApplication::postEvent(message.Receiver, new QEvent(message.Type));
    }
}

} // namespace detail

} // namespace zp

extern "C" {

void *zp_find_window(const char *class_name, const char *title_cp1251)
{
    if (title_cp1251 == nullptr)
        return nullptr;
    return zp::Find_Top_Level_Window(class_name, zp::From_Cp1251(title_cp1251));
}

int zp_post_message(void *window, unsigned int message)
{
    if (window == nullptr)
        return 0;
    auto *receiver = static_cast<QWidget *>(window);
    if (zp::Open_Boxes() > 0)
        Held_Messages().push_back({receiver, Event_Type_Of(message)});
    else
        QCoreApplication::postEvent(receiver, new QEvent(Event_Type_Of(message)));
    return 1;
}

} // extern "C"
