/*
 * Turns the XML of a property list into a tree of QVariants by recursive descent.
 * ReadPropertyListFile checks that the file opens and is not too large, then passes its bytes to
 * ReadPropertyList, which runs a PlistReader made for that one text. There readValue chooses by
 * element name and hands containers to readDict and readArray, which call it back one level
 * deeper. A message in m_error stops the container loops on the way out and makes run drop the
 * partly built value.
 */
#include "PropertyList.h"

#include <QFile>
#include <QXmlStreamReader>

namespace platform {

namespace {

// Our resources nest two or three levels; a deeper file is not one of them.
constexpr int kMaxDepth = 32;
// In bytes, 4194304; a file of exactly this size is still read.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

class PlistReader {
public:
    explicit PlistReader(const QByteArray& xml) : m_xml(xml) {}

    PropertyListResult run()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("plist")) {
                if (!m_xml.readNextStartElement())
                    return fail("empty plist");
                QVariant value = readValue(0);
                if (!m_error.isEmpty())
                    return {QVariant(), m_error};
                return {value, QString()};
            }
            return fail("not a property list");
        }
        return fail(m_xml.hasError() ? m_xml.errorString() : QString("not a property list"));
    }

private:
    PropertyListResult fail(const QString& why) { return {QVariant(), why}; }

    // Called on a start element; leaves the reader on its end element.
    QVariant readValue(int depth)
    {
        // The root value has depth 0, so values at depth 32 are still read and one at depth 33 is
        // refused before the recursion goes on.
        if (depth > kMaxDepth) {
            m_error = "nested too deeply";
            return QVariant();
        }
        const QStringView name = m_xml.name();
        if (name == QLatin1String("dict"))
            return readDict(depth);
        if (name == QLatin1String("array"))
            return readArray(depth);
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool value = name == QLatin1String("true");
            // Moves on to the end element, as the other branches do; otherwise the enclosing
            // container would take this element's end for its own and stop early.
            m_xml.skipCurrentElement();
            return value;
        }
        const QString text = m_xml.readElementText();
        if (m_xml.hasError()) {
            m_error = m_xml.errorString();
            return QVariant();
        }
        bool ok = true;
        if (name == QLatin1String("string"))
            return text;
        if (name == QLatin1String("integer")) {
            // White space around the number is allowed, so " 12 " gives 12; text that is no whole
            // number or does not fit 64 bits clears ok and ends in the error below.
            const qlonglong value = text.trimmed().toLongLong(&ok);
            if (ok)
                return value;
        } else if (name == QLatin1String("real")) {
            const double value = text.trimmed().toDouble(&ok);
            if (ok)
                return value;
        }
        m_error = QString("bad <%1> value \"%2\"").arg(name.toString(), text);
        return QVariant();
    }

    QVariant readDict(int depth)
    {
        QVariantMap map;
        // Each round takes a key and the value after it. A key given twice keeps its later value,
        // since insert replaces.
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("key")) {
                m_error = "dict entry without key";
                break;
            }
            const QString key = m_xml.readElementText();
            if (!m_xml.readNextStartElement()) {
                m_error = QString("key %1 has no value").arg(key);
                break;
            }
            map.insert(key, readValue(depth + 1));
        }
        return map;
    }

    QVariant readArray(int depth)
    {
        QVariantList list;
        while (m_error.isEmpty() && m_xml.readNextStartElement())
            list << readValue(depth + 1);
        return list;
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

}  // namespace

PropertyListResult ReadPropertyList(const QByteArray& xml)
{
    return PlistReader(xml).run();
}

PropertyListResult ReadPropertyListFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QVariant(), QString("cannot read %1").arg(path)};
    if (file.size() > kMaxFileSize)
        return {QVariant(), QString("%1 is too large").arg(path)};
    return ReadPropertyList(file.readAll());
}

}  // namespace platform
