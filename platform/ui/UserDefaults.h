// The user's defaults of the application, kept by QSettings in a readable INI file
// (~/.config/Orvan/Panoquilt.ini): a number, text or flag under its key, a dictionary as a group
// of keys, an array as a numbered list.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace platform {

class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();
    // Tests keep their defaults in a file of their own; empty goes back to the user's file.
    static void useStorageFile(const QString& path);

    bool hasKey(const QString& key) const;
    // A plain value, a QVariantMap for a dictionary, a QVariantList for an array; an invalid
    // QVariant when the key is absent.
    QVariant objectForKey(const QString& key) const;
    // Present and of that kind, else nothing (as the platform's typed getters answer nil).
    std::optional<QVariantMap> dictionaryForKey(const QString& key) const;
    std::optional<QVariantList> arrayForKey(const QString& key) const;

    void setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    // Writes to disk now; false when the file cannot be written.
    bool synchronize();

    ~UserDefaults();

private:
    UserDefaults();
    QSettings& settings() const;

    mutable std::unique_ptr<QSettings> m_settings;
    QString m_file;
};

}  // namespace platform
