/*
 * Keeps the registrations in one list, in order of arrival, and delivers a post by calling the
 * matching handlers directly. They are shared pointers, so a post under way can still hold one
 * that a handler has just removed, and its removed flag tells the post to skip it. Nothing is
 * locked, so calls must stay on one thread.
 */
#include "NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, Handler handler)
{
    if (!observer || !handler)
        return;
    auto registration = std::make_shared<Registration>();
    registration->id = m_nextId++;
    registration->observer = observer;
    registration->alive = observer;
    registration->name = name;
    registration->handler = std::move(handler);
    // Must be worked out before the push_back, which would make the observer find itself and never
    // get its destroyed connection.
    const bool firstForObserver =
        std::none_of(m_registrations.begin(), m_registrations.end(),
                     [observer](const auto& r) { return r->observer == observer; });
    m_registrations.push_back(std::move(registration));
    if (firstForObserver)
        QObject::connect(observer, &QObject::destroyed, &m_context, [this, observer] { forget(observer); });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name)
{
    for (auto& r : m_registrations) {
        if (r->observer == observer && (name.isEmpty() || r->name == name))
            r->removed = true;
    }
    std::erase_if(m_registrations, [](const auto& r) { return r->removed; });
}

// Matches by address because QPointers to the object are already null when destroyed is emitted.
void NotificationCenter::forget(QObject* observer)
{
    for (auto& r : m_registrations) {
        if (r->observer == observer)
            r->removed = true;
    }
    std::erase_if(m_registrations, [](const auto& r) { return r->removed; });
}

void NotificationCenter::postNotificationName(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    const Notification note{name, object, userInfo};
    // A copy, since a handler may add or remove registrations and so invalidate iterators into
    // m_registrations.
    std::vector<std::shared_ptr<Registration>> hearing;
    for (const auto& r : m_registrations) {
        if (r->name == name)
            hearing.push_back(r);
    }
    for (const auto& r : hearing) {
        if (!r->removed && !r->alive.isNull())
            r->handler(note);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    // Counts registrations: an observer added twice under one name counts as two.
    return int(std::count_if(m_registrations.begin(), m_registrations.end(), [&](const auto& r) {
        return r->name == name && !r->removed && !r->alive.isNull();
    }));
}

}  // namespace platform
