#include "CameraDatabase.h"

#include <dirent.h>

#include <cctype>
#include <fstream>
#include <iterator>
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

// The database of the bodies of one make. The library compares makes letter for letter
// but for case and runs of spaces, so a body of this make is listed only in a file that
// names a maker holding each word of it: reading just those files (a few of the fifty,
// in the order the library reads its folder) gives the same bodies as reading all, at a
// tenth of the time a whole read takes, which weighed more than the stitch of a few small
// photos. Null when no file could be read.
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
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (NamesMaker(text, *words) && lf_db_load_file(db.get(), file.c_str()) == LF_NO_ERROR)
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
