#include "zplatform.h"
#include "zp_internal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <deque>

namespace {

int openBoxCount = 0;

struct Seam {
    bool enabled = false;
    std::deque<bool> answers;
    std::function<void(const zp::RecordedBox &)> whileOpen;
    QList<zp::RecordedBox> recorded;
};

Seam &seamState()
{
    static Seam seam;
    return seam;
}

// Counts a box as open for its whole life. Messages posted meanwhile are held back,
// so that nothing is unloaded while code that waits on the box is still on the stack.
class OpenBox {
public:
    OpenBox() { ++openBoxCount; }
    ~OpenBox()
    {
        if (--openBoxCount == 0)
            zp::detail::releaseHeldMessages();
    }
    OpenBox(const OpenBox &) = delete;
    OpenBox &operator=(const OpenBox &) = delete;
};

// In place of showing a box: records it and lets the test act "while it is open".
void passThroughSeam(const zp::RecordedBox &box)
{
    OpenBox open;
    Seam &seam = seamState();
    seam.recorded.append(box);
    if (seam.whileOpen)
        seam.whileOpen(box);
}

// The confirmation stands in the middle of the screen, not over its owner.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        QScreen *screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
};

QString captionFor(QWidget *owner)
{
    if (owner != nullptr && !owner->window()->windowTitle().isEmpty())
        return owner->window()->windowTitle();
    return QCoreApplication::applicationName();
}

} // namespace

namespace zp {

void messageBox(QWidget *owner, const QString &text, const QString &caption)
{
    if (seamState().enabled) {
        passThroughSeam({text, caption, false});
        return;
    }
    OpenBox open;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool confirmWarning(QWidget *owner, const QString &text)
{
    const QString caption = QStringLiteral("Предупреждение");
    Seam &seam = seamState();
    if (seam.enabled) {
        bool yes = false;
        if (!seam.answers.empty()) {
            yes = seam.answers.front();
            seam.answers.pop_front();
        }
        passThroughSeam({text, caption, true});
        return yes;
    }
    OpenBox open;
    CentredBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int openBoxes()
{
    return openBoxCount;
}

void reportError(QWidget *owner, const std::exception &error)
{
    try {
        messageBox(owner, QString::fromUtf8(error.what()), captionFor(owner));
    } catch (...) {
        // The report itself failed (no memory for the box): nothing more can be shown.
    }
}

void reportUnknownError(QWidget *owner)
{
    try {
        messageBox(owner, QStringLiteral("Непредвиденная ошибка."), captionFor(owner));
    } catch (...) {
        // As in reportError: there is nothing left to show the failure with.
    }
}

namespace seam {

void enable()
{
    seamState().enabled = true;
}

void disable()
{
    Seam &seam = seamState();
    seam.enabled = false;
    seam.answers.clear();
    seam.whileOpen = nullptr;
    seam.recorded.clear();
}

void queueConfirmAnswer(bool yes)
{
    seamState().answers.push_back(yes);
}

void setWhileOpen(std::function<void(const RecordedBox &)> hook)
{
    seamState().whileOpen = std::move(hook);
}

QList<RecordedBox> takeRecorded()
{
    return std::exchange(seamState().recorded, {});
}

} // namespace seam

} // namespace zp
