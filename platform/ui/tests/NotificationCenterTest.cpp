/*
 * Checks the order and timing of delivery by NotificationCenter, and what happens when observers
 * are destroyed or removed, even in the middle of a post. Listeners write into a log owned by the
 * test, and comparing the whole log shows both who was called and in which order.
 */
#include "ui/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QStringList>

using platform::Notification;
using platform::NotificationCenter;

namespace {

class Listener : public QObject {
public:
    explicit Listener(QStringList* log, QString tag) : m_log(log), m_tag(std::move(tag)) {}
    // Without a "k" in the user info the last part is empty, as in "stays:ping:".
    void heard(const Notification& n) { *m_log << m_tag + ":" + n.name + ":" + n.userInfo.value("k").toString(); }

private:
    // Borrowed: each test declares its log before its listeners, so the log is destroyed after
    // them.
    QStringList* m_log;
    QString m_tag;
};

}  // namespace

TEST(NotificationCenterTest, DeliversToEveryObserverOfTheNameInRegistrationOrderBeforeReturning)
{
    NotificationCenter center;
    QStringList log;
    Listener a(&log, "a"), b(&log, "b"), other(&log, "x");
    // b registers before a although a was created first, so the expected order can only come from
    // registration.
    center.addObserver(&b, &Listener::heard, "ping");
    center.addObserver(&a, &Listener::heard, "ping");
    center.addObserver(&other, &Listener::heard, "pong");
    QObject poster;
    center.postNotificationName("ping", &poster, {{"k", "v"}});
    // No event loop runs between the post and this check, so a queued delivery would fail it.
    EXPECT_EQ(log, QStringList({"b:ping:v", "a:ping:v"}));
}

TEST(NotificationCenterTest, ADestroyedObserverIsNeverCalled)
{
    NotificationCenter center;
    QStringList log;
    auto* gone = new Listener(&log, "gone");
    Listener stays(&log, "stays");
    center.addObserver(gone, &Listener::heard, "ping");
    center.addObserver(&stays, &Listener::heard, "ping");
    delete gone;
    center.postNotificationName("ping", nullptr);
    EXPECT_EQ(log, QStringList({"stays:ping:"}));
    // Shows that the entry of the destroyed observer is gone, not merely skipped.
    EXPECT_EQ(center.observerCount("ping"), 1);
}

TEST(NotificationCenterTest, AnObserverRemovedDuringAPostIsSkippedAndAHandlerMayPostAgain)
{
    NotificationCenter center;
    QStringList log;
    Listener first(&log, "first"), second(&log, "second");
    // Runs while second is still waiting for the same "ping". The removal must take effect within
    // that post, and the nested "pong" must arrive before the outer post returns.
    center.addObserver(&first, "ping", [&](const Notification&) {
        log << "first";
        center.removeObserver(&second);
        center.postNotificationName("pong", nullptr);
    });
    center.addObserver(&second, "ping", [&](const Notification&) { log << "second"; });
    center.addObserver(&first, "pong", [&](const Notification&) { log << "pong"; });
    center.postNotificationName("ping", nullptr);
    EXPECT_EQ(log, QStringList({"first", "pong"}));
}

TEST(NotificationCenterTest, RemovingByNameKeepsTheObserversOtherNames)
{
    NotificationCenter center;
    QStringList log;
    Listener l(&log, "l");
    center.addObserver(&l, &Listener::heard, "ping");
    center.addObserver(&l, &Listener::heard, "pong");
    // The same observer holds both names; only its "ping" entry may go.
    center.removeObserver(&l, "ping");
    center.postNotificationName("ping", nullptr);
    center.postNotificationName("pong", nullptr);
    EXPECT_EQ(log, QStringList({"l:pong:"}));
}
