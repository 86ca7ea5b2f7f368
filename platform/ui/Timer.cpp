/*
 * Wraps a child QTimer and passes its timeouts to the callback while m_valid holds; the owner
 * given becomes the QObject parent.
 */
#include "Timer.h"

#include <QTimer>

#include <cmath>

namespace platform {

Timer* Timer::scheduledTimer(double seconds, bool repeats, Callback callback, QObject* owner)
{
    return new Timer(seconds, repeats, std::move(callback), owner);
}

Timer::Timer(double seconds, bool repeats, Callback callback, QObject* owner)
    : QObject(owner), m_timer(new QTimer(this)), m_callback(std::move(callback)), m_repeats(repeats)
{
    m_timer->setSingleShot(!repeats);
    m_timer->setTimerType(Qt::PreciseTimer);
    // Negative seconds count as zero, and rounding makes 0.0166 seconds 17 ms, not 16.
    m_timer->setInterval(int(std::lround(std::max(0.0, seconds) * 1000.0)));
    connect(m_timer, &QTimer::timeout, this, &Timer::fire);
    m_timer->start();
}

void Timer::fire()
{
    if (!m_valid)
        return;
    // Cleared before the callback runs, which therefore already sees a one-shot timer as invalid.
    if (!m_repeats)
        m_valid = false;
    if (m_callback)
        m_callback(*this);
}

void Timer::invalidate()
{
    m_valid = false;
    m_timer->stop();
}

double Timer::interval() const
{
    return m_timer->interval() / 1000.0;
}

}  // namespace platform
