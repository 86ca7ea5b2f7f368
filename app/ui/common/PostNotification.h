// Posting one of the program's named notifications on the default centre, the way every part of
// the program tells the others that something changed.
#pragma once

#include <QObject>
#include <QVariantMap>

#include "ui/NotificationCenter.h"

inline void PostNotification(const char* name, QObject* poster, const QVariantMap& userInfo = {})
{
    platform::NotificationCenter::defaultCenter().postNotificationName(name, poster, userInfo);
}
