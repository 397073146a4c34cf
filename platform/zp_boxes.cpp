#include "zplatform.h"
#include "zp_internal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <deque>

namespace {

int Open_Box_Count = 0;

struct Seam {
    bool Enabled = false;
    std::deque<bool> Answers;
    std::function<void(const zp::Recorded_Box &)> While_Open;
    QList<zp::Recorded_Box> Recorded;
};

Seam &Seam_State()
{
    static Seam seam;
    return seam;
}

// Counts a box as open for its whole life. Messages posted meanwhile are held back,
// so that nothing is unloaded while code that waits on the box is still on the stack.
class Open_Box {
public:
    Open_Box() { ++Open_Box_Count; }
    ~Open_Box()
    {
        if (--Open_Box_Count == 0)
            zp::detail::Release_Held_Messages();
    }
    Open_Box(const Open_Box &) = delete;
    Open_Box &operator=(const Open_Box &) = delete;
};

// In place of showing a box: records it and lets the test act "while it is open".
void Pass_Through_Seam(const zp::Recorded_Box &box)
{
    Open_Box open;
    Seam &seam = Seam_State();
    seam.Recorded.append(box);
    if (seam.While_Open)
        seam.While_Open(box);
}

// The confirmation stands in the middle of the screen, not over its owner.
class Centred_Box : public QMessageBox {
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

QString Caption_For(QWidget *owner)
{
    if (owner != nullptr && !owner->window()->windowTitle().isEmpty())
        return owner->window()->windowTitle();
    return QCoreApplication::applicationName();
}

} // namespace

namespace zp {

void Message_Box(QWidget *owner, const QString &text, const QString &caption)
{
    if (Seam_State().Enabled) {
        Pass_Through_Seam({text, caption, false});
        return;
    }
    Open_Box open;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool Confirm_Warning(QWidget *owner, const QString &text)
{
    const QString caption = QStringLiteral("Предупреждение");
    Seam &seam = Seam_State();
    if (seam.Enabled) {
        bool yes = false;
        if (!seam.Answers.empty()) {
            yes = seam.Answers.front();
            seam.Answers.pop_front();
        }
        Pass_Through_Seam({text, caption, true});
        return yes;
    }
    Open_Box open;
    Centred_Box box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int Open_Boxes() { return Open_Box_Count; }

void Report_Error(QWidget *owner, const std::exception &error)
{
    try {
        Message_Box(owner, QString::fromUtf8(error.what()), Caption_For(owner));
    } catch (...) {
        // The report itself failed (no memory for the box): nothing more can be shown.
    }
}

void Report_Unknown_Error(QWidget *owner)
{
    try {
        Message_Box(owner, QStringLiteral("Непредвиденная ошибка."), Caption_For(owner));
    } catch (...) {
        // As in Report_Error: there is nothing left to show the failure with.
    }
}

namespace seam {

void Enable() { Seam_State().Enabled = true; }

void Disable()
{
    Seam &seam = Seam_State();
    seam.Enabled = false;
    seam.Answers.clear();
    seam.While_Open = nullptr;
    seam.Recorded.clear();
}

void Queue_Confirm_Answer(bool yes) { Seam_State().Answers.push_back(yes); }

void Set_While_Open(std::function<void(const Recorded_Box &)> hook) { Seam_State().While_Open = std::move(hook); }

QList<Recorded_Box> Take_Recorded() { return std::exchange(Seam_State().Recorded, {}); }

} // namespace seam

} // namespace zp
