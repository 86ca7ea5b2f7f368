// User-interface timers on the main run loop. They fire inside modal dialogs and panels too,
// since those run the same event loop.
#pragma once

#include <QObject>

#include <functional>

class QTimer;

namespace platform {

class Timer : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(Timer&)>;

    // Starts at once; a one-shot timer stays valid until it fired or was invalidated.
    static Timer* scheduledTimer(double seconds, bool repeats, Callback callback, QObject* owner = nullptr);

    void invalidate();
    bool isValid() const { return m_valid; }
    double interval() const;

private:
    Timer(double seconds, bool repeats, Callback callback, QObject* owner);
    void fire();

    QTimer* m_timer;
    Callback m_callback;
    bool m_repeats;
    bool m_valid = true;
};

}  // namespace platform
