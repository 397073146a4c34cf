// Shared by the two programs the start-up benchmark compares: when the window has been
// painted for the first time, the program writes its peak memory to standard output and
// ends. The driver takes the time from starting the process to reading that line.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

class First_Show_Reporter : public QObject {
public:
    explicit First_Show_Reporter(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !reported) {
            reported = true;
            // After this paint has reached the screen.
            QTimer::singleShot(0, this, [] {
                std::printf("shown %lld\n", Peak_Kib());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static long long Peak_Kib()
    {
#ifdef _WIN32
        PROCESS_MEMORY_COUNTERS counters{};
        if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
            return -1;
        return static_cast<long long>(counters.PeakWorkingSetSize / 1024);
#else
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
#endif
    }

    bool reported = false;
};
