/*
 * Keeps values of three shapes in an INI file through QSettings: plain values under a key,
 * dictionaries as a group, and lists as a group of numbered elements. Both containers are groups
 * in the file, so the readers use IsArrayGroup to tell them apart, and objectForKey picks the
 * matching getter with it. The single shared instance opens its QSettings on the first call of
 * settings(); useStorageFile drops that object, and the next access opens the new file.
 */
#include "UserDefaults.h"

#include <QSettings>

namespace platform {

namespace {

// The entry in which QSettings records the length of an array; finding it in a group marks the
// group as an array, so it must match the name QSettings uses.
constexpr char kArraySizeKey[] = "size";

QVariantMap ReadGroup(QSettings& s)
{
    QVariantMap map;
    for (const QString& key : s.childKeys())
        map.insert(key, s.value(key));
    return map;
}

void WriteGroup(QSettings& s, const QVariantMap& map)
{
    for (auto it = map.begin(); it != map.end(); ++it)
        s.setValue(it.key(), it.value());
}

bool IsArrayGroup(QSettings& s, const QString& key)
{
    s.beginGroup(key);
    const bool array = s.childKeys().contains(kArraySizeKey);
    // The QSettings object is shared by all calls, so a group left open would prefix the keys of
    // every later access.
    s.endGroup();
    return array;
}

}  // namespace

UserDefaults::UserDefaults() = default;
UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::useStorageFile(const QString& path)
{
    UserDefaults& defaults = standardUserDefaults();
    // Destroying the old QSettings writes its pending changes to its own file; references obtained
    // from settings() end here.
    defaults.m_settings.reset();
    defaults.m_file = path;
}

QSettings& UserDefaults::settings() const
{
    if (!m_settings) {
        if (m_file.isEmpty())
            m_settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Orvan", "Panoquilt");
        else
            m_settings = std::make_unique<QSettings>(m_file, QSettings::IniFormat);
    }
    return *m_settings;
}

bool UserDefaults::hasKey(const QString& key) const
{
    QSettings& s = settings();
    // contains() sees plain values only; a dictionary or an array shows up among the child groups.
    return s.contains(key) || s.childGroups().contains(key);
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    QSettings& s = settings();
    if (s.contains(key))
        return s.value(key);
    if (!s.childGroups().contains(key))
        return QVariant();
    // The getters repeat the checks made here and find the same answers, so neither dereference
    // meets an empty optional.
    if (IsArrayGroup(s, key))
        return *arrayForKey(key);
    return *dictionaryForKey(key);
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString& key) const
{
    QSettings& s = settings();
    if (!s.childGroups().contains(key) || IsArrayGroup(s, key))
        return std::nullopt;
    s.beginGroup(key);
    QVariantMap map = ReadGroup(s);
    s.endGroup();
    return map;
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString& key) const
{
    QSettings& s = settings();
    if (!s.childGroups().contains(key) || !IsArrayGroup(s, key))
        return std::nullopt;
    QVariantList list;
    const int count = s.beginReadArray(key);
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        const QStringList keys = s.childKeys();
        // Undoes the layout of setObject: the list "a", {x: 1} is stored as 1/value = a and 2/x =
        // 1, so an element with "value" as its one key is read as a plain value and others as
        // dictionaries.
        if (keys.size() == 1 && keys.first() == "value")
            list << s.value("value");
        else
            list << ReadGroup(s);
    }
    s.endArray();
    return list;
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    QSettings& s = settings();
    // Removes the key and everything below it first. Without this, replacing {a, b} by {a} would
    // leave the old b in the group.
    s.remove(key);
    if (value.typeId() == QMetaType::QVariantMap) {
        s.beginGroup(key);
        WriteGroup(s, value.toMap());
        s.endGroup();
    } else if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        s.beginWriteArray(key, int(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            s.setArrayIndex(i);
            if (list[i].typeId() == QMetaType::QVariantMap)
                WriteGroup(s, list[i].toMap());
            else
                s.setValue("value", list[i]);
        }
        s.endArray();
    } else {
        s.setValue(key, value);
    }
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    settings().remove(key);
}

bool UserDefaults::synchronize()
{
    QSettings& s = settings();
    // Comes before status(), which can only tell of a failed write once the write has been tried.
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace platform
