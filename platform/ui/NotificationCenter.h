// The process's notification hub: components post named notifications and every observer of
// that name hears them at once, before the post returns, on the main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    QObject* object = nullptr;  // the poster; no observer looks at it
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observers hear every poster. An observer that is destroyed is forgotten on the spot, so a
    // post can never reach a dead object.
    void addObserver(QObject* observer, const QString& name, Handler handler);
    template <class T>
    void addObserver(T* observer, void (T::*selector)(const Notification&), const QString& name)
    {
        addObserver(observer, name, [observer, selector](const Notification& n) { (observer->*selector)(n); });
    }

    // An empty name removes every registration of the observer.
    void removeObserver(QObject* observer, const QString& name = QString());

    // Observers run in the order they registered; one that registers or removes observers
    // while it runs affects later posts, not this one (a removed observer is skipped).
    void postNotificationName(const QString& name, QObject* object, const QVariantMap& userInfo = {});

    int observerCount(const QString& name) const;

private:
    struct Registration {
        quint64 id;
        QObject* observer;           // matched by address only
        QPointer<QObject> alive;     // turns null once the observer is gone
        QString name;
        Handler handler;
        bool removed = false;
    };

    void forget(QObject* observer);

    std::vector<std::shared_ptr<Registration>> m_registrations;
    QObject m_context;  // ends the destroyed-signal connections together with the hub
    quint64 m_nextId = 1;
};

}  // namespace platform
