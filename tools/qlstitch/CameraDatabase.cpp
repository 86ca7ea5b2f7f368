#include "CameraDatabase.h"

#include <dirent.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include <lensfun.h>

namespace qlstitch {

namespace {

struct DatabaseDeleter {
    void operator()(lfDatabase* db) const { lf_db_destroy(db); }
};
using Database = std::unique_ptr<lfDatabase, DatabaseDeleter>;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The words of a make as the database's files must spell them, in lower case; none when
// the make holds a character a file might write as an XML entity or in another encoding.
std::optional<std::vector<std::string>> WordsOf(const std::string& make)
{
    std::vector<std::string> words;
    std::istringstream in(Lower(make));
    for (std::string word; in >> word;) {
        for (char c : word)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != ',' && c != '-' &&
                c != '_' && c != '/' && c != '(' && c != ')')
                return std::nullopt;
        words.push_back(word);
    }
    return words;
}

// The database's files, in the order the library reads its folder: the directory's own.
std::vector<std::string> DatabaseFiles()
{
    std::vector<std::string> files;
    DIR* dir = opendir(LENSFUN_DATA_DIR);
    if (!dir)
        return files;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
            files.push_back(std::string(LENSFUN_DATA_DIR) + "/" + name);
    }
    closedir(dir);
    return files;
}

// Whether a database file names a maker (of a body, a lens or a mount, in any language)
// holding each of the words.
bool NamesMaker(const std::string& text, const std::vector<std::string>& words)
{
    for (size_t at = text.find("<maker"); at != std::string::npos; at = text.find("<maker", at)) {
        const size_t open = text.find('>', at);
        if (open == std::string::npos)
            break;
        const size_t close = text.find('<', open);
        const std::string maker = Lower(text.substr(open + 1, close - open - 1));
        bool holds = true;
        for (const std::string& word : words)
            holds = holds && maker.find(word) != std::string::npos;
        if (holds)
            return true;
        at = close;
    }
    return false;
}

// A whole file's text, read in one call: the fifty files are scanned at every stitch.
std::string TextOf(const std::string& file)
{
    std::string text;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
        char chunk[1 << 16];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            text.append(chunk, got);
        std::fclose(in);
    }
    return text;
}

// Whether the element starting at `at` is named `name` (and not only begins with it).
bool ElementAt(const std::string& text, size_t at, const char* name)
{
    const size_t length = std::strlen(name);
    if (text.compare(at, length, name) != 0 || at + length >= text.size())
        return false;
    const char next = text[at + length];
    return next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next));
}

// The file's text with its bodies alone under its own root element: the lenses, most of a
// file's text, take most of the library's reading and play no part in finding a body.
// Comments are passed over, so that a body commented out stays out. Empty when the file has
// no root element the library would take.
std::string BodiesOf(const std::string& text)
{
    size_t root = text.find("<lensdatabase");
    const size_t rootEnd = root == std::string::npos ? root : text.find('>', root);
    if (rootEnd == std::string::npos)
        return std::string();
    std::string bodies = text.substr(0, rootEnd + 1);
    for (size_t at = text.find('<', rootEnd); at != std::string::npos; at = text.find('<', at)) {
        if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at + 4);
            if (at == std::string::npos)
                break;
            continue;
        }
        if (ElementAt(text, at, "<camera")) {
            size_t end = text.find("</camera>", at);
            if (end == std::string::npos)
                break;
            end += std::strlen("</camera>");
            bodies.append(text, at, end - at).append("\n");
            at = end;
            continue;
        }
        ++at;
    }
    return bodies.append("</lensdatabase>\n");
}

// The database of the bodies of one make. The library compares makes letter for letter
// but for case and runs of spaces, so a body of this make is listed only in a file that
// names a maker holding each word of it: reading just those files (a few of the fifty,
// in the order the library reads its folder), and of them only their bodies, gives the
// same bodies as reading all, at a small part of the time a whole read takes, which
// weighed more than the stitch of a few small photos. Null when no file could be read.
Database Load(const std::string& make)
{
    Database db(lf_db_new());
    if (!db)
        return db;
    const std::optional<std::vector<std::string>> words = WordsOf(make);
    if (!words || words->empty()) {
        if (!lf_db_load_directory(db.get(), LENSFUN_DATA_DIR))
            db.reset();
        return db;
    }
    bool loaded = false;
    for (const std::string& file : DatabaseFiles()) {
        const std::string text = TextOf(file);
        if (!NamesMaker(text, *words))
            continue;
        const std::string bodies = BodiesOf(text);
        if (!bodies.empty() &&
            lf_db_load_data(db.get(), file.c_str(), bodies.data(), bodies.size()) == LF_NO_ERROR)
            loaded = true;
    }
    if (!loaded)
        db.reset();
    return db;
}

}  // namespace

double CropFactorOf(const std::string& make, const std::string& model)
{
    if (make.empty() || model.empty())
        return 0;
    // Photos are read on several threads; the library does not promise that its searches
    // may run side by side, and each make's files are read once.
    static std::mutex searching;
    static std::map<std::string, Database> databases;
    const std::lock_guard<std::mutex> lock(searching);
    auto found = databases.find(make);
    if (found == databases.end())
        found = databases.emplace(make, Load(make)).first;
    const lfDatabase* db = found->second.get();
    if (!db)
        return 0;
    // The database lists the best match first; the search itself only reads it.
    const lfCamera** cameras = lf_db_find_cameras(db, make.c_str(), model.c_str());
    double crop = 0;
    if (cameras && cameras[0] && cameras[0]->CropFactor > 0)
        crop = cameras[0]->CropFactor;
    lf_free(cameras);
    return crop;
}

}  // namespace qlstitch
