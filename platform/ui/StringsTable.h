// A table of localized texts by key, read from a strings file of lines
//     "#Key" = "Text";
// with /* */ and // comments and the escapes \" \\ \n \t inside the quotes.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class StringsTable {
public:
    // Reads as far as the text is well formed; every problem (with its line) lands in errors().
    static StringsTable parse(const QString& text);
    static StringsTable load(const QString& path);

    bool contains(const QString& key) const { return m_texts.contains(key); }
    // The key itself when the table has no such key, as the platform's lookup answers.
    QString text(const QString& key) const { return m_texts.value(key, key); }
    void insert(const QString& key, const QString& text) { m_texts.insert(key, text); }
    QStringList keys() const { return m_texts.keys(); }
    int size() const { return int(m_texts.size()); }
    const QStringList& errors() const { return m_errors; }

    // The application's table: the strings file of the bundle's language, read on first use.
    static const StringsTable& mainTable();
    static void setMainTable(const StringsTable& table);  // tests put their own texts in place
    static void reloadMainTable();

    // Called with every key that the main table lacks when LocalizedString looks it up.
    static void setMissObserver(std::function<void(const QString&)> observer);

private:
    QHash<QString, QString> m_texts;
    QStringList m_errors;
};

// The application's text for a "#" key; the key itself when it has none.
QString LocalizedString(const QString& key);

// Fills a format from the strings table with values: %@ and %s take any value as text, %d %i
// %ld %u take whole numbers, %f and %.Nf decimals, %% is a percent sign, and %n$@ style
// positions pick a value by number. A specifier without a value becomes empty, never a read
// past the values given.
QString FormatString(const QString& format, const QVariantList& values);

}  // namespace platform
