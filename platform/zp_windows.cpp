#include "zplatform.h"
#include "zp_internal.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

struct HeldMessage {
    QPointer<QObject> receiver;
    QEvent::Type type;
};

// Messages posted while a box was open; queued in order once the last box closes.
std::vector<HeldMessage> &heldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

QEvent::Type eventTypeOf(unsigned int message)
{
    return static_cast<QEvent::Type>(1000 + message);
}

} // namespace

namespace zp {

QWidget *findTopLevelWindow(const char *className, const QString &title)
{
    if (className == nullptr || qApp == nullptr)
        return nullptr;
    const QByteArrayView wanted(className);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (QByteArrayView(window->metaObject()->className()) == wanted
            && window->windowTitle() == title) {
            return window;
        }
    }
    return nullptr;
}

namespace detail {

void releaseHeldMessages()
{
    auto held = std::exchange(heldMessages(), {});
    for (const HeldMessage &message : held) {
        if (message.receiver)
            QCoreApplication::postEvent(message.receiver, new QEvent(message.type));
    }
}

} // namespace detail

} // namespace zp

extern "C" {

void *zp_find_window(const char *class_name, const char *title_cp1251)
{
    if (title_cp1251 == nullptr)
        return nullptr;
    return zp::findTopLevelWindow(class_name, zp::fromCp1251(title_cp1251));
}

int zp_post_message(void *window, unsigned int message)
{
    if (window == nullptr)
        return 0;
    auto *receiver = static_cast<QWidget *>(window);
    if (zp::openBoxes() > 0)
        heldMessages().push_back({receiver, eventTypeOf(message)});
    else
        QCoreApplication::postEvent(receiver, new QEvent(eventTypeOf(message)));
    return 1;
}

} // extern "C"
