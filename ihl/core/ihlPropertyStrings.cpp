/*
 * Turns an image's properties into display texts through the property-string functions of its
 * line's library. Both ways in, a session read line by line and the single text of
 * AllPropertyStrings, follow the same order: prepare the image, set which entries are shown, make
 * the library's record from a private parse, then ask for texts by index. A session keeps that
 * record and a table from item numbers to library indexes, and there is one session for the whole
 * process, so starting another replaces it. Show settings are separate objects, known by their
 * presence in a set of live pointers.
 */
#include "ihlPropertyStrings.h"

#include <cstring>
#include <set>

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlParse.h"
#include "ihlStreamAccess.h"
#include "memory/qlHandleMemory.h"

namespace ihl {

namespace {

constexpr int kLinesPerLibrary = 100;
constexpr int kTableEntries = 250;
constexpr int kTextCapacity = 512;
// Together with index -1 this marks an unused table entry. Items are numbered from 1 and the table
// has 250 entries, so no real item reaches 255.
constexpr int16_t kEndItem = 255;
constexpr uint32_t kPropertyStreamSize = 20480;

// item is the number callers use, or 0 for a further line of the item above it; index is what the
// library's text functions take.
struct TableEntry {
    int16_t item;
    int16_t index;
};

struct Session {
    std::vector<uint8_t> record;  // empty while there is no session
    uintptr_t image = 0;
    uint32_t user = 0;
    TableEntry table[kTableEntries];
};

Session& session()
{
    static Session instance;
    return instance;
}

std::set<ShowSettingObject*>& liveSettings()
{
    static std::set<ShowSettingObject*> live;
    return live;
}

void resetTable(Session& s)
{
    for (TableEntry& entry : s.table)
        entry = {kEndItem, -1};
}

// The property-string functions of one line; any missing one leaves the line without texts.
struct Strings {
    // A function the line does not provide is null here, so the matching Can test has to pass
    // before a call. setDisp belongs to none of the three tests and is checked on its own.
    HqvCountFn propSize, propStart, propEnd, dispStart, dispEnd;
    HqvMakeImageProp2Fn make;
    HqvSetImageProp2Fn set;
    HqvTextFn name, value, unit, dispName;
    HqvSetDispSettingFn setDisp;
    HqvGetPropIDFn propId;

    explicit Strings(Line line)
        : propSize(SlotOf<HqvCountFn>(line, kSlotHqvGetImagePropSize)),
          propStart(SlotOf<HqvCountFn>(line, kSlotHqvGetImagePropStart)),
          propEnd(SlotOf<HqvCountFn>(line, kSlotHqvGetImagePropEnd)),
          dispStart(SlotOf<HqvCountFn>(line, kSlotHqvGetDispSettingStart)),
          dispEnd(SlotOf<HqvCountFn>(line, kSlotHqvGetDispSettingEnd)),
          make(SlotOf<HqvMakeImageProp2Fn>(line, kSlotHqvMakeImageProp2)),
          set(SlotOf<HqvSetImageProp2Fn>(line, kSlotHqvSetImageProp2)),
          name(SlotOf<HqvTextFn>(line, kSlotHqvGetStrImageProp2)),
          value(SlotOf<HqvTextFn>(line, kSlotHqvGetStrImagePropVal2)),
          unit(SlotOf<HqvTextFn>(line, kSlotHqvGetStrImagePropUnit2)),
          dispName(SlotOf<HqvTextFn>(line, kSlotHqvGetStrDispSetting)),
          setDisp(SlotOf<HqvSetDispSettingFn>(line, kSlotHqvSetDispSetting)),
          propId(SlotOf<HqvGetPropIDFn>(line, kSlotHqvGetPropID))
    {
    }
    bool CanMake() const { return propSize && make && set; }
    bool CanNumber() const { return propStart && propEnd && name && value && unit; }
    bool CanList() const { return dispStart && dispEnd && dispName && propId; }
};

// Only -1 and -2 are translated; any other result, 0 included, passes through unchanged.
int32_t libraryStatus(int32_t result)
{
    if (result == -1)
        return IHL_ERR_BAD_ARGUMENT;
    if (result == -2)
        return IHL_ERR_NOT_SUPPORTED;
    return result;
}

// Text of one library call, always terminated.
int32_t text(HqvTextFn fn, int32_t index, char* buffer)
{
    // The buffer must hold the full 512 bytes whatever the text's length, because the whole of it
    // is cleared first.
    std::memset(buffer, 0, kTextCapacity);
    const int32_t length = fn(index, buffer, kTextCapacity);
    buffer[kTextCapacity - 1] = '\0';
    return length;
}

std::vector<ihl_PropItemShowSetting> displaySettings(Line line)
{
    std::vector<ihl_PropItemShowSetting> entries;
    const Strings s(line);
    // A line without these functions gives an empty list, not an error, so the other line's
    // entries can still be used.
    if (!s.CanList())
        return entries;
    const int32_t end = s.dispEnd();
    // The end index is included, and only accepted entries count towards the limit of 100.
    for (int32_t i = s.dispStart(); i <= end && entries.size() < kLinesPerLibrary; ++i) {
        const int32_t id = s.propId(i);
        ihl_PropItemShowSetting entry{};
        if (id == 0 || text(s.dispName, i, entry.name) == 0)
            continue;
        entry.propertyId = static_cast<uint16_t>(id);
        entry.show = 1;
        entries.push_back(entry);
    }
    return entries;
}

// Parses the image into private records and makes the library's record of its texts.
int32_t makeRecord(ImageObject& image, const Strings& s, const ihl_PropStrFileInfo* fileInfo,
                   std::vector<uint8_t>& record)
{
    if (!s.CanMake())
        return IHL_ERR_NOT_BOUND;
    const int32_t size = s.propSize();
    if (size <= 0)
        return IHL_ERR_NOT_SUPPORTED;
    // A failed allocation becomes a status here, as the callers expect.
    try {
        record.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return IHL_ERR_NO_MEMORY;
    }
    ParseRecords records{};
    PrivateStream streams[3];
    PropertyStreams used;
    // The parse fills three streams, but only the second and third are handed to the library
    // below.
    for (int i = 0; i < 3; ++i) {
        if (int32_t status = streams[i].Create(kPropertyStreamSize, kPropertyStreamSize); status != 0)
            return status;
        used.stream[i] = streams[i].get();
    }
    if (int32_t status = ParseDriver(image, records.Targets(), used, ValueMode::Internal); status != 0)
        return status;
    // Without file information the library gets a zeroed structure in its place.
    const ihl_PropStrFileInfo none{};
    const ihl_PropStrFileInfo& f = fileInfo != nullptr ? *fileInfo : none;
    int32_t status = s.make(&records.picture, &records.shooting, &records.view, &records.fullView, &records.movie,
                            used.stream[1], used.stream[2], nullptr, nullptr, f.text[0], f.text[1], f.text[2],
                            f.time[0], f.time[1], f.stillLength, f.movieLength, f.word7, f.word8, record.data(),
                            static_cast<uint32_t>(record.size()));
    if (status != 0)
        return libraryStatus(status);
    // The text functions take an index but no record, so the record has to be set before any text
    // is asked for.
    return libraryStatus(s.set(record.data()));
}

const TableEntry* findItem(const Session& s, int32_t item)
{
    for (const TableEntry& entry : s.table) {
        // Entries are filled from the front, so the first unused one ends the search.
        if (entry.item == kEndItem && entry.index == -1)
            return nullptr;
        // Item 0 is refused because it marks further lines. The result is the item's first line,
        // from which SessionLine steps on.
        if (entry.item == item && item != 0)
            return &entry;
    }
    return nullptr;
}

}  // namespace

int32_t CreateShowSetting(ShowSettingObject** out)
{
    auto* object = static_cast<ShowSettingObject*>(qlAllocBlock(sizeof(ShowSettingObject)));
    if (object == nullptr)
        return IHL_ERR_NO_MEMORY;
    const std::vector<ihl_PropItemShowSetting> first = displaySettings(Line::First);
    const std::vector<ihl_PropItemShowSetting> second = displaySettings(Line::Second);
    std::set<uint16_t> ids;
    auto add = [&](const ihl_PropItemShowSetting& entry) {
        // Entries beyond the capacity are dropped without an error.
        if (object->count < kShowSettingCapacity)
            object->entries[object->count++] = entry;
    };
    // The second line's entries go in first, and the first line adds only ids not yet there. With
    // ids 5 and 7 from the second and 7 and 9 from the first, the list is 5, 7, 9, and 7 keeps the
    // second line's name.
    for (const ihl_PropItemShowSetting& entry : second) {
        ids.insert(entry.propertyId);
        add(entry);
    }
    for (const ihl_PropItemShowSetting& entry : first) {
        if (ids.count(entry.propertyId) == 0)
            add(entry);
    }
    liveSettings().insert(object);
    *out = object;
    return 0;
}

ShowSettingObject* ShowSettingOfHandle(uintptr_t handle)
{
    auto* object = reinterpret_cast<ShowSettingObject*>(handle);
    // The pointer is only compared with the live ones and not read, so an unknown handle gives
    // null.
    return handle != 0 && liveSettings().count(object) != 0 ? object : nullptr;
}

void DisposeShowSetting(ShowSettingObject* object)
{
    // Taken out of the set before the memory is freed, so the handle no longer resolves.
    liveSettings().erase(object);
    qlFreeMem(object);
}

int32_t StartSession(uint32_t user, ImageObject* image, const ShowSettingObject* settings,
                     const ihl_PropStrFileInfo* fileInfo, int32_t* first, int32_t* last)
{
    Session& s = session();
    // The old session is dropped before anything can fail. After a failed start the record is
    // empty, and SessionLine answers that nothing was found.
    s.record.clear();
    s.image = HandleOf(image);
    s.user = user;
    resetTable(s);
    if (int32_t status = PrepareImage(image, false); status != 0)
        return status;
    if (image->headerOnly != 0)
        return IHL_ERR_NOT_FOUND;
    const Strings strings(LineOf(*image));

    ShowSettingObject* own = nullptr;
    // Without settings from the caller a temporary list is made, in which every entry is shown.
    if (settings == nullptr) {
        if (int32_t status = CreateShowSetting(&own); status != 0)
            return status;
        settings = own;
    }
    if (strings.setDisp != nullptr) {
        // The library takes 0 for a shown entry and -1 for a hidden one.
        for (uint32_t i = 0; i < settings->count; ++i)
            strings.setDisp(settings->entries[i].propertyId, settings->entries[i].show == 1 ? 0 : -1);
    }
    if (own != nullptr)
        DisposeShowSetting(own);

    std::vector<uint8_t> record;
    if (int32_t status = makeRecord(*image, strings, fileInfo, record); status != 0)
        return status;
    if (!strings.CanNumber())
        return IHL_ERR_NOT_BOUND;
    // The move hands over the same buffer, so the address given to the library in makeRecord is
    // still that of the session's record.
    s.record = std::move(record);
    char buffer[kTextCapacity];
    int entries = 0;
    int16_t item = 0;
    const int32_t end = strings.propEnd();
    // A line with a name starts a new item, a line with only a value continues the current one,
    // and a line with neither is left out. If indexes 10 and 12 have names and 11 only a value,
    // the table holds {1,10}, {0,11}, {2,12} and the last item is 2. With no named line the last
    // item is 0, below the first.
    for (int32_t b = strings.propStart(); b <= end && entries < kTableEntries; ++b) {
        if (text(strings.name, b, buffer) > 0)
            s.table[entries++] = {++item, static_cast<int16_t>(b)};
        else if (text(strings.value, b, buffer) != 0)
            s.table[entries++] = {0, static_cast<int16_t>(b)};
    }
    *first = 1;
    *last = item;
    return 0;
}

int32_t SessionLine(int32_t item, int32_t* line, char* name, char* value, char* unit)
{
    Session& s = session();
    // The image is looked up by handle on each call, because it may be gone since the session
    // started.
    ImageObject* image = ObjectOfHandle(s.image);
    if (s.record.empty() || image == nullptr || image->headerOnly != 0)
        return IHL_ERR_NOT_FOUND;
    if (line == nullptr || name == nullptr || value == nullptr || unit == nullptr)
        return IHL_ERR_NULL_POINTER;
    const TableEntry* entry = findItem(s, item);
    if (entry == nullptr || entry->index == -1)
        return IHL_ERR_NOT_FOUND;
    const TableEntry* tableEnd = s.table + kTableEntries;
    // line comes in as the number of the wanted line within the item, 0 being the first. Each step
    // must land on an entry with item 0, otherwise the item has fewer lines than asked.
    for (int32_t step = 0; step < *line; ++step) {
        ++entry;
        if (entry == tableEnd || entry->item != 0)
            return IHL_ERR_BAD_ARGUMENT;
    }
    const Strings strings(LineOf(*image));
    if (!strings.CanNumber())
        return IHL_ERR_NOT_BOUND;
    // Each of the three buffers must have room for 512 bytes, since text clears that much.
    text(strings.name, entry->index, name);
    text(strings.value, entry->index, value);
    text(strings.unit, entry->index, unit);
    const TableEntry* next = entry + 1;
    *line = next != tableEnd && next->item == 0 ? *line + 1 : 0;
    return 0;
}

int32_t SessionPropertyId(int32_t item, int32_t* id)
{
    if (id == nullptr)
        return IHL_ERR_NULL_POINTER;
    Session& s = session();
    ImageObject* image = ObjectOfHandle(s.image);
    if (s.record.empty() || image == nullptr)
        return IHL_ERR_NOT_FOUND;
    // The id is that of the item's first line; further lines are not considered.
    const TableEntry* entry = findItem(s, item);
    if (entry == nullptr || entry->index == -1)
        return IHL_ERR_NOT_FOUND;
    auto propId = SlotOf<HqvGetPropIDFn>(LineOf(*image), kSlotHqvGetPropID);
    if (propId == nullptr)
        return IHL_ERR_NOT_BOUND;
    *id = propId(entry->index);
    return 0;
}

void EndSession()
{
    Session& s = session();
    s.record.clear();
    // clear alone keeps the allocation, so this asks for the memory to be given back.
    s.record.shrink_to_fit();
    s.image = 0;
    s.user = 0;
    // The zeroed table differs from the unused state of resetTable, but lookups test for an empty
    // record first and StartSession resets the table.
    std::memset(s.table, 0, sizeof s.table);
}

void EndSessionOf(const ImageObject* image)
{
    // An image of 0 means no session, so there is nothing to end; a session on another image is
    // left alone.
    if (session().image != 0 && session().image == HandleOf(image))
        EndSession();
}

int32_t AllPropertyStrings(ImageObject& image, const ihl_PropStrFileInfo* fileInfo, std::vector<char>& out)
{
    if (int32_t status = PrepareImage(&image, false); status != 0)
        return status;
    const Strings strings(LineOf(image));
    // All display entries are switched on first, so hidden entries of an earlier session do not
    // shorten this text.
    if (strings.CanList() && strings.setDisp != nullptr) {
        const int32_t end = strings.dispEnd();
        for (int32_t i = strings.dispStart(); i <= end; ++i)
            strings.setDisp(strings.propId(i), 0);
    }
    std::vector<uint8_t> record;
    if (int32_t status = makeRecord(image, strings, fileInfo, record); status != 0)
        return status;
    if (!strings.CanNumber())
        return IHL_ERR_NOT_BOUND;
    // The text grows with the lines; there is no fixed limit to overrun.
    std::string all;
    char name[kTextCapacity], value[kTextCapacity], unit[kTextCapacity];
    const int32_t end = strings.propEnd();
    for (int32_t b = strings.propStart(); b <= end; ++b) {
        text(strings.name, b, name);
        text(strings.value, b, value);
        text(strings.unit, b, unit);
        // A name takes a line of its own and its value an indented line below, with the unit after
        // a space. A name "Speed" with value "10" and unit "s" gives "Speed", then "  10 s".
        if (name[0] != '\0')
            all.append(name).append("\n");
        if (value[0] != '\0')
            all.append("  ").append(value).append(" ").append(unit).append("\n");
    }
    out.assign(all.begin(), all.end());
    // Six zero bytes follow the text, so 20 characters give an out of 26 bytes, and even an empty
    // text leaves 6.
    out.resize(all.size() + 6, '\0');
    return 0;
}

}  // namespace ihl
