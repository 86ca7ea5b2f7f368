/*
 * Finds the strings file of the bundle this code runs from, parses it into a map by number and
 * copies single texts into caller buffers. bundleStrings drives the work: it checks the bundle's
 * identifier, picks the language folder from the environment, falls back to English, and hands the
 * file to parseStringsTable, which reads it through Reader. The result is kept per identifier, so
 * later calls touch no files.
 */
#include "ptLocalizedText.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "bundle/Bundle.h"

namespace pt {

namespace {

// Steps through the text with one position that the methods share and move forward. It keeps only
// a reference, so the string must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    // Skips blanks and comments; false at the end of the text or in an unclosed comment.
    bool skip()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_pos;
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                const size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string::npos ? m_text.size() : end;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                const size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string::npos)
                    return false;
                m_pos = end + 2;
            } else {
                return true;
            }
        }
        return false;
    }

    bool quoted(std::string& out)
    {
        // skip runs first, so blanks and comments may stand before any token, and a true result
        // guarantees that m_pos is inside the text.
        if (!skip() || m_text[m_pos] != '"')
            return false;
        out.clear();
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c == '\\' && m_pos + 1 < m_text.size()) {
                c = m_text[++m_pos];
                // Only n and t have a special meaning after a backslash; any other character
                // stands for itself, which is how a quote or a backslash gets into a text.
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
            out += c;
        }
        return false;
    }

    bool expect(char c)
    {
        if (!skip() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

private:
    const std::string& m_text;
    size_t m_pos = 0;
};

std::string languageOfProcess()
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The first variable that is set and not empty decides alone; later ones are not tried even if
    // its language is refused.
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0')
            continue;
        std::string language(value);
        // Territory, encoding and modifier are cut off: "de_DE.UTF-8" becomes "de", and "C.UTF-8"
        // becomes "C", which then means English.
        language = language.substr(0, language.find_first_of("_.@"));
        if (language == "C" || language == "POSIX")
            return "en";
        // Only plain language codes name a folder; anything else falls back to English.
        for (char c : language) {
            if (c < 'a' || c > 'z')
                return "en";
        }
        return language.empty() ? "en" : language;
    }
    return "en";
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    // A file that opens but is empty still counts as read, so it does not lead to the English
    // fallback.
    out = text.str();
    return true;
}

}  // namespace

bool parseStringsTable(const std::string& text, StringsMap& out)
{
    Reader reader(text);
    std::string key, value;
    while (reader.skip()) {
        if (!reader.quoted(key) || !reader.expect('=') || !reader.quoted(value) || !reader.expect(';'))
            return false;
        char* end = nullptr;
        const long id = std::strtol(key.c_str(), &end, 10);
        // Keys must be decimal numbers to their last character; an entry such as "12a" is passed
        // over without ending the parse. A repeated id takes the later text.
        if (end == key.c_str() || *end != '\0')
            continue;
        out[static_cast<int32_t>(id)] = value;
    }
    return true;
}

const StringsMap* bundleStrings(const char* identifier)
{
    // Entries are never removed, so a returned pointer stays good while the library's static data
    // lives. A null result is stored too, and a failed identifier is not tried again.
    static std::map<std::string, std::unique_ptr<StringsMap>> tables;
    auto found = tables.find(identifier);
    if (found != tables.end())
        return found->second.get();
    // The bundle that holds this very code, when it carries the identifier: a process may have
    // loaded other bundles of the same identifier (stand-ins, copies in other folders), and each
    // library must read its own table.
    platform::Bundle bundle;
    // The address of this function is what identifies the bundle the code was loaded from.
    if (platform::Bundle::OwnBundle(reinterpret_cast<const void*>(&bundleStrings), bundle) != 0 ||
        bundle.Info().identifier != identifier)
        return tables.emplace(identifier, nullptr).first->second.get();
    auto table = std::make_unique<StringsMap>();
    const std::string resources = bundle.ResourcesFolder();
    std::string text;
    // The English file is opened only when the language's own file cannot be. If neither opens, an
    // empty table is stored, not null.
    if (readFile(resources + "/" + languageOfProcess() + ".lproj/Localizable.strings", text) ||
        readFile(resources + "/en.lproj/Localizable.strings", text))
        parseStringsTable(text, *table);
    return tables.emplace(identifier, std::move(table)).first->second.get();
}

int32_t fillBuffer(char* buffer, int32_t size, const std::string& text)
{
    if (buffer == nullptr || size < 1)
        return 0;
    // Clearing the whole buffer removes earlier contents and supplies the terminator. With size 4,
    // "hello" is stored as "hel" and 3 is returned.
    std::memset(buffer, 0, static_cast<size_t>(size));
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    return static_cast<int32_t>(n);
}

}  // namespace pt
