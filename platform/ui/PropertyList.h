// Reading XML property lists, the format of the application's data resources: dict, array,
// string, integer, real, true and false become QVariantMap, QVariantList, QString, qlonglong,
// double and bool.
#pragma once

#include <QString>
#include <QVariant>

namespace platform {

struct PropertyListResult {
    QVariant value;  // invalid when the file is missing or malformed
    QString error;
};

PropertyListResult ReadPropertyList(const QByteArray& xml);
PropertyListResult ReadPropertyListFile(const QString& path);

}  // namespace platform
