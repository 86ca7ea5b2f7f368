/*
 * Parses strings files into tables of texts by key, answers lookups and fills formats. load reads
 * a file and gives its text to parse, where a StringsParser walks it once and fills the table and
 * its error list. LocalizedString asks mainTable, which loads the bundle's table on first use into
 * a slot that setMainTable fills and reloadMainTable empties; a missing key goes to the miss
 * observer and then back to the caller. FormatString works on its arguments alone and shares no
 * state with the tables.
 */
#include "StringsTable.h"

#include "MainBundle.h"

#include <QFile>
#include <QVariant>

#include <optional>

namespace platform {

namespace {

class StringsParser {
public:
    explicit StringsParser(const QString& text) : m_text(text) {}

    void run(StringsTable& table, QStringList& errors)
    {
        while (skipSpaceAndComments()) {
            // Taken before the key is read, so an entry spread over several lines is reported at
            // the line of its key.
            const int entryLine = m_line;
            std::optional<QString> key = quoted();
            // A malformed entry ends the parse, because there is no sure place to resume; the
            // entries read before it stay in the table.
            if (!key || !expect('=')) {
                errors << QString("line %1: expected \"key\" =").arg(entryLine);
                return;
            }
            skipSpaceAndComments();
            std::optional<QString> value = quoted();
            if (!value || !expect(';')) {
                errors << QString("line %1: expected \"text\";").arg(entryLine);
                return;
            }
            // A repeated key is reported but does not stop the parse, and the later text replaces
            // the earlier one.
            if (table.contains(*key))
                errors << QString("line %1: %2 given twice").arg(entryLine).arg(*key);
            table.insert(*key, *value);
        }
        // By now m_line has run to the end of the text, so the message names that line and not the
        // one where the comment opened.
        if (m_unclosedComment)
            errors << QString("line %1: comment not closed").arg(m_line);
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(int ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar(); }
    QChar take()
    {
        const QChar c = m_text[m_pos++];
        if (c == '\n')
            ++m_line;
        return c;
    }

    // False at the end of the text.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                take();
            } else if (peek() == '/' && peek(1) == '/') {
                while (!atEnd() && peek() != '\n')
                    take();
            } else if (peek() == '/' && peek(1) == '*') {
                take();
                take();
                while (!atEnd() && !(peek() == '*' && peek(1) == '/'))
                    take();
                if (atEnd()) {
                    m_unclosedComment = true;
                    return false;
                }
                take();
                take();
            } else {
                return true;
            }
        }
        return false;
    }

    bool expect(QChar wanted)
    {
        skipSpaceAndComments();
        if (atEnd() || peek() != wanted)
            return false;
        take();
        return true;
    }

    // Must be called on the opening quote. An empty pair of quotes gives an empty string, which is
    // a valid text; nullopt means no quote here or no closing one before the end.
    std::optional<QString> quoted()
    {
        if (atEnd() || peek() != '"')
            return std::nullopt;
        take();
        QString out;
        while (!atEnd()) {
            const QChar c = take();
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                break;
            const QChar e = take();
            switch (e.unicode()) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            default: out += e; break;  // \" \\ and anything else stand for themselves
            }
        }
        return std::nullopt;
    }

    // Held by reference: the text must outlive the parser, as it does in parse, where the parser
    // lives for one statement.
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    bool m_unclosedComment = false;
};

// An empty optional means not loaded yet, which differs from a loaded table without entries: after
// a failed load the slot is filled, and the file is not tried again until reloadMainTable.
std::optional<StringsTable>& mainTableSlot()
{
    static std::optional<StringsTable> table;
    return table;
}

std::function<void(const QString&)>& missObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

}  // namespace

StringsTable StringsTable::parse(const QString& text)
{
    StringsTable table;
    StringsParser(text).run(table, table.m_errors);
    return table;
}

StringsTable StringsTable::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        StringsTable table;
        table.m_errors << QString("cannot read %1").arg(path);
        return table;
    }
    return parse(QString::fromUtf8(file.readAll()));
}

// The reference points into the slot, so it must not be kept across setMainTable or
// reloadMainTable.
const StringsTable& StringsTable::mainTable()
{
    auto& slot = mainTableSlot();
    if (!slot)
        slot = load(MainBundle::pathForResource("Localizable", "strings"));
    return *slot;
}

void StringsTable::setMainTable(const StringsTable& table)
{
    mainTableSlot() = table;
}

void StringsTable::reloadMainTable()
{
    mainTableSlot().reset();
}

void StringsTable::setMissObserver(std::function<void(const QString&)> observer)
{
    missObserver() = std::move(observer);
}

QString LocalizedString(const QString& key)
{
    const StringsTable& table = StringsTable::mainTable();
    // Asked first because text() answers a missing key with the key itself, which could not be
    // told from a real text.
    if (!table.contains(key)) {
        if (missObserver())
            missObserver()(key);
        return key;
    }
    return table.text(key);
}

namespace {

QString FormatOne(QChar conversion, int precision, const QVariant& value)
{
    switch (conversion.unicode()) {
    case 'd':
    case 'i':
    case 'u':
        return QString::number(value.toLongLong());
    case 'f':
        // A negative precision means none was given and selects six decimals: 2.5 becomes
        // "2.500000", and with precision 1 "2.5".
        return QString::number(value.toDouble(), 'f', precision < 0 ? 6 : precision);
    default:
        return value.toString();
    }
}

}  // namespace

QString FormatString(const QString& format, const QVariantList& values)
{
    QString out;
    int nextValue = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // Optional position "n$", optional ".N", optional length "l", then the conversion.
        int position = -1;
        // Digits count as a position only when a "$" follows. With the values 5 and "a", "%2$@ of
        // %1$d" takes index 1, then index 0, and gives "a of 5".
        qsizetype digitsEnd = j;
        while (digitsEnd < format.size() && format[digitsEnd].isDigit())
            ++digitsEnd;
        if (digitsEnd > j && digitsEnd < format.size() && format[digitsEnd] == '$') {
            position = format.mid(j, digitsEnd - j).toInt() - 1;
            j = digitsEnd + 1;
        }
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            qsizetype k = j + 1;
            while (k < format.size() && format[k].isDigit())
                ++k;
            // "%.2f" gives 2; a dot without digits converts an empty text and gives 0, so "%.f"
            // shows no decimals.
            precision = format.mid(j + 1, k - j - 1).toInt();
            j = k;
        }
        // Length letters carry no information here, since each QVariant knows its own type.
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h'))
            ++j;
        // i has not moved, so the next rounds copy the characters after the sign as plain text:
        // "%5d" comes out as "%5d", because field widths are not read.
        if (j >= format.size() || !QString("@sdiuf").contains(format[j])) {
            out += c;  // not a specifier: keep the percent sign as written
            continue;
        }
        // Only specifiers without a position advance nextValue, so "%2$@ %@" shows the second
        // value and then the first.
        const int index = position >= 0 ? position : nextValue++;
        if (index >= 0 && index < values.size())
            out += FormatOne(format[j], precision, values[index]);
        i = j;
    }
    return out;
}

}  // namespace platform
