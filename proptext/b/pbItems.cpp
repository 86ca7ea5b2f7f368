// The second line's 204 image-property items and the code tables of its kind-2 items.
#include "pbItems.h"

namespace ptb {

namespace {

using pt::CodeTable;
using pt::ItemEntry;

// clang-format off
const CodeTable kCodes7{{0, 7, 10090}, {100, 110, 10098}, {114, 114, 10114}, {111, 111, 10109}, {112, 112, 10112}, {113, 113, 10113}, {115, 117, 10115}, {138, 138, 10684}, {128, 128, 10685}, {32, 32, 10110}, {48, 48, 10111}, {49, 49, 10694}};
// A row holds the first code, the last code and the text id of the first; the id rises with the
// code. Here code 0 gives 10716 and code 6 gives 10722.
const CodeTable kCodes8{{0, 6, 10716}};
// Codes 6 and 7 have their texts in crossed order, 10703 and 10702. Extending the first range over
// them would swap the two.
const CodeTable kCodes9{{0, 5, 10696}, {6, 6, 10703}, {7, 7, 10702}, {8, 8, 10704}};
// Codes 16 to 18 run on to 10711, but 32 and 33 are crossed, as 10713 and 10712, and so need
// single rows.
const CodeTable kCodes10{{0, 0, 10707}, {1, 1, 10708}, {2, 2, 10706}, {16, 18, 10709}, {32, 32, 10713}, {33, 33, 10712}, {34, 34, 10714}};
const CodeTable kCodes11{{0, 6, 10534}};
const CodeTable kCodes14{{0, 5, 10296}};
const CodeTable kCodes15{{0, 0, 10661}, {1, 1, 10662}};
const CodeTable kCodes21{{0, 0, 10664}, {1, 1, 10665}};
const CodeTable kCodes26{{0, 0, 10376}, {1, 1, 10377}};
// Codes 0 and 1 are crossed here too, and codes 3 to 6 have no row.
const CodeTable kCodes28{{0, 0, 10744}, {1, 1, 10743}, {2, 2, 10745}, {7, 7, 10746}};
// The setter masks this code to four bits, so 0 to 15 can arrive; 0, 7 and 11 to 15 have no row.
const CodeTable kCodes29{{1, 5, 10333}, {6, 6, 10629}, {8, 10, 10681}};
const CodeTable kCodes30{{1, 1, 10748}, {4, 4, 10749}};
// The ids fall as the code rises, which a single range cannot express.
const CodeTable kCodes34{{0, 0, 10516}, {1, 1, 10515}};
// Codes 4 to 7 continue in a separate block of ids, so 4 gives 10644 and not 10520, which is the
// first text of item 39.
const CodeTable kCodes35{{1, 3, 10517}, {4, 7, 10644}};
const CodeTable kCodes36{{0, 0, 10679}, {1, 1, 10680}};
// Six codes share two texts: 1, 2 and 4 give 10344, while 3, 5 and 6 give 10345. They stay single
// rows because a range would count the id upward.
const CodeTable kCodes38{{1, 1, 10344}, {2, 2, 10344}, {3, 3, 10345}, {4, 4, 10344}, {5, 5, 10345}, {6, 6, 10345}};
// Covers the results 0 to 2 of the setter's redEye; its 65535 for an absent property has no row.
const CodeTable kCodes39{{0, 2, 10520}};
const CodeTable kCodes40{{0, 0, 10667}, {1, 1, 10668}};
// The rows from 100 on belong to records with prop12Absent equal to 1, for which the setter adds
// 100: code 8 arrives as 108 and gives 10255.
const CodeTable kCodes45{{0, 3, 10249}, {100, 100, 10253}, {101, 101, 10254}, {108, 108, 10255}, {116, 116, 10256}};
const CodeTable kCodes46{{0, 0, 10690}, {1, 1, 10689}, {2, 4, 10691}};
// Code 0 borrows a text from the middle of the range: 0 and 2 both give 10524.
const CodeTable kCodes47{{0, 0, 10524}, {1, 7, 10523}};
const CodeTable kCodes48{{1, 1, 10377}};
// These three codes are the ones that the setter's metering lets through; a new row here needs a
// change there as well.
const CodeTable kCodes49{{3, 3, 10541}, {5, 5, 10542}, {7, 7, 10543}};
// The three-step scale for classes 2 and 3. 65535 is -1 as a 16-bit word and takes 10347, the text
// that the five-step table of item 53 gives to -2.
const CodeTable kCodes52{{65536, 65536, 10346}, {65535, 65535, 10347}, {0, 0, 10351}, {1, 1, 10349}};
// The five-step scale, with 65534 and 65535 as the 16-bit forms of -2 and -1. Code 1 gives 10350
// here but 10349 in the table of item 52, so the two tables cannot replace each other.
const CodeTable kCodes53{{65536, 65536, 10346}, {65534, 65534, 10347}, {65535, 65535, 10348}, {0, 0, 10351}, {1, 1, 10350}, {2, 2, 10349}};
const CodeTable kCodes54{{65535, 65535, 10352}, {1, 1, 10354}, {0, 0, 10356}};
// Five steps again, while the table of item 54 uses just the two outer texts and the middle one,
// 10356.
const CodeTable kCodes55{{65534, 65534, 10352}, {65535, 65535, 10353}, {0, 0, 10356}, {1, 1, 10355}, {2, 2, 10354}};
const CodeTable kCodes56{{65535, 65535, 10357}, {1, 1, 10359}, {0, 0, 10361}};
const CodeTable kCodes57{{65534, 65534, 10357}, {65535, 65535, 10358}, {0, 0, 10361}, {1, 1, 10360}, {2, 2, 10359}};
// Serves items 58 and 62. Codes 16 to 18 exist for class 4, where the setter adds 0x10: 17 gives
// 10379, while a plain 1 gives 10381. Codes 0 and 16 share 10378.
const CodeTable kCodes58{{16, 18, 10378}, {0, 0, 10378}, {1, 3, 10381}, {128, 128, 10384}};
// Items 59 and 63 are both filled from prop22Word2 but for different classes, and their texts
// differ: code 0 gives 10385 here and 10391 there.
const CodeTable kCodes59{{0, 5, 10385}};
const CodeTable kCodes60{{1, 5, 10397}};
// Read as 16-bit signed numbers, the codes -2 to 2 give 10554 to 10558 in order. The wrap at 65535
// is what splits them into several rows.
const CodeTable kCodes61{{65534, 65534, 10554}, {65535, 65535, 10555}, {0, 2, 10556}};
const CodeTable kCodes63{{0, 5, 10391}};
const CodeTable kCodes64{{65534, 65534, 10549}, {65535, 65535, 10550}, {0, 2, 10551}};
const CodeTable kCodes65{{0, 4, 10559}};
const CodeTable kCodes66{{0, 4, 10564}};
// Used twice by the setter's lensType: for the main code of item 67 and, through lookupCode, for
// the secondary one. Code 65535 is the case whose raw text is put in brackets.
const CodeTable kCodes67{{129, 134, 10620}, {33, 35, 10626}, {65535, 65535, 10580}};
const CodeTable kCodes68{{0, 7, 10604}};
// Shared by items 69, 70 and 71. 65532 to 65535 are -4 to -1 as 16-bit words, so -4 to 4 map to
// 10600 to 10608 without a gap.
const CodeTable kCodes69{{65532, 65535, 10600}, {0, 4, 10604}};
const CodeTable kCodes72{{0, 4, 10612}};
// Shares its first and last texts, 10612 and 10616, with the table of item 72; only codes 1 to 3
// have their own, 10617 to 10619.
const CodeTable kCodes73{{0, 0, 10612}, {1, 3, 10617}, {4, 4, 10616}};
const CodeTable kCodes75{{1, 7, 10573}, {65535, 65535, 10580}};
const CodeTable kCodes76{{1, 1, 10571}, {2, 2, 10572}};
// The same rows as for item 57, kept as a separate table; a changed text id has to be entered in
// both.
const CodeTable kCodes77{{65534, 65534, 10357}, {65535, 65535, 10358}, {0, 0, 10361}, {1, 1, 10360}, {2, 2, 10359}};
const CodeTable kCodes78{{65534, 65534, 10554}, {65535, 65535, 10555}, {0, 2, 10556}};
const CodeTable kCodes79{{0, 2, 10637}};
// Codes 0 and 1 come from the models that the setter takes unchanged. For the others it adds 2, so
// their entries 0 to 3 arrive as 2 to 5 and give 10655 to 10658.
const CodeTable kCodes80{{0, 0, 10640}, {1, 1, 10641}, {2, 5, 10655}};
const CodeTable kCodes81{{0, 0, 10642}, {1, 1, 10643}};
const CodeTable kCodes82{{0, 3, 10651}};
// Shared by items 83, 84, 85, 90 and 91, so an edit changes five items at once.
const CodeTable kCodes83{{0, 0, 10670}, {1, 1, 10671}};
const CodeTable kCodes86{{0, 4, 10544}};
const CodeTable kCodes87{{0, 0, 10673}, {1, 1, 10674}};
const CodeTable kCodes88{{1, 4, 10728}};
// The high byte runs from 1 to 3 and the low byte from 0 to 2. The id blocks of the last two
// groups are crossed: 513 gives 10740 and 769 gives 10737.
const CodeTable kCodes89{{256, 258, 10733}, {512, 514, 10739}, {768, 770, 10736}};
// From here to item 109 the codes are the low bytes of prop0DList, whose entry k + 1 belongs to
// item 95 + k. Moving one of these items would break that pairing.
const CodeTable kCodes95{{0, 0, 10402}, {1, 1, 10403}};
const CodeTable kCodes96{{0, 3, 10404}};
const CodeTable kCodes97{{0, 0, 10408}, {1, 1, 10409}};
const CodeTable kCodes98{{0, 0, 10410}, {1, 1, 10411}};
// Codes 2 to 15 have no row; 16 to 19 give 10414 to 10417.
const CodeTable kCodes99{{0, 0, 10412}, {1, 1, 10413}, {16, 19, 10414}};
const CodeTable kCodes100{{0, 0, 10418}, {1, 1, 10419}};
const CodeTable kCodes101{{0, 3, 10420}};
const CodeTable kCodes102{{0, 0, 10424}, {1, 1, 10425}};
const CodeTable kCodes103{{0, 2, 10426}};
const CodeTable kCodes104{{0, 0, 10429}, {1, 1, 10430}};
const CodeTable kCodes105{{0, 2, 10431}};
const CodeTable kCodes106{{0, 3, 10434}};
const CodeTable kCodes107{{0, 0, 10438}, {1, 1, 10439}};
const CodeTable kCodes108{{0, 0, 10440}, {1, 1, 10441}};
const CodeTable kCodes109{{0, 0, 10442}, {1, 1, 10443}};
// Starts the second function layout: word k of prop1DWords belongs to item 110 + k, up to item
// 130.
const CodeTable kCodes110{{0, 0, 10444}, {1, 1, 10445}};
const CodeTable kCodes111{{0, 0, 10446}, {1, 1, 10447}};
const CodeTable kCodes112{{0, 0, 10448}, {1, 1, 10449}};
const CodeTable kCodes113{{0, 0, 10450}, {1, 1, 10451}};
const CodeTable kCodes114{{0, 3, 10452}};
const CodeTable kCodes115{{0, 3, 10456}};
const CodeTable kCodes116{{0, 2, 10460}};
const CodeTable kCodes117{{0, 2, 10463}};
const CodeTable kCodes118{{0, 3, 10466}};
const CodeTable kCodes119{{0, 3, 10470}};
const CodeTable kCodes120{{0, 3, 10474}};
const CodeTable kCodes121{{0, 3, 10478}};
const CodeTable kCodes122{{0, 0, 10482}, {1, 1, 10483}};
const CodeTable kCodes123{{0, 3, 10484}};
const CodeTable kCodes124{{0, 0, 10488}, {1, 1, 10489}};
const CodeTable kCodes125{{0, 0, 10490}, {1, 1, 10491}};
const CodeTable kCodes126{{0, 0, 10492}, {1, 1, 10493}};
const CodeTable kCodes127{{0, 2, 10494}};
const CodeTable kCodes128{{0, 2, 10497}};
const CodeTable kCodes129{{0, 5, 10500}};
const CodeTable kCodes130{{0, 4, 10506}};
// Code 16 takes the id just before the range of 2 to 5, and code 6 carries that range on with
// 10369.
const CodeTable kCodes195{{0, 0, 10362}, {1, 1, 10363}, {2, 5, 10365}, {16, 16, 10364}, {6, 6, 10369}};
const CodeTable kCodes196{{0, 0, 10676}, {1, 1, 10677}};
// The codes are made by the setter's gps and do not come from the file: status "A" becomes 0 and
// "V" becomes 1.
const CodeTable kCodes197{{0, 0, 10632}, {1, 1, 10633}};

// The shooting-mode texts of item 42 and of the shooting-parameter table.
const CodeTable kShootingModes{{0, 12, 10302}, {20, 20, 10315}, {21, 21, 10316}, {14, 14, 10317}, {15, 15, 10318}, {16, 16, 10319}};

// An entry holds the name id, the kind, the text size, the unit id and the code table, with -1 for
// no id. The position is the item number that the setter writes and imageItemValue takes, so an
// entry inserted in the middle would shift all those after it. Items 131 to 194 have no name,
// because their text already carries the function number.
const ItemEntry kItems[kImageItemCount] = {
    {10028, 3, 260, -1, nullptr},  // 0
    {10029, 3, 64, -1, nullptr},  // 1
    {10659, 3, 32, -1, nullptr},  // 2
    {10030, 3, 64, -1, nullptr},  // 3
    {10648, 3, 260, -1, nullptr},  // 4
    {10649, 3, 260, -1, nullptr},  // 5
    {10020, 3, 32, -1, nullptr},  // 6
    {10000, 2, 0, -1, &kCodes7},  // 7
    {10715, 2, 0, -1, &kCodes8},  // 8
    {10695, 2, 0, -1, &kCodes9},  // 9
    {10705, 2, 0, -1, &kCodes10},  // 10
    {10048, 2, 0, -1, &kCodes11},  // 11
    {10001, 3, 16, -1, nullptr},  // 12
    {10002, 3, 16, -1, nullptr},  // 13
    {10007, 2, 0, -1, &kCodes14},  // 14
    {10660, 2, 0, -1, &kCodes15},  // 15
    {10005, 3, 16, -1, nullptr},  // 16
    {10686, 3, 16, -1, nullptr},  // 17
    {10026, 3, 16, -1, nullptr},  // 18
    {10006, 3, 16, -1, nullptr},  // 19
    {10031, 3, 16, -1, nullptr},  // 20
    {10663, 2, 0, -1, &kCodes21},  // 21
    {10044, 3, 16, -1, nullptr},  // 22
    {10009, 3, 64, 10531, nullptr},  // 23
    {10011, 3, 16, 10531, nullptr},  // 24
    {10032, 3, 16, -1, nullptr},  // 25
    {10033, 2, 0, -1, &kCodes26},  // 26
    {10013, 3, 16, -1, nullptr},  // 27
    {10742, 2, 0, -1, &kCodes28},  // 28
    {10014, 2, 0, -1, &kCodes29},  // 29
    {10747, 2, 0, -1, &kCodes30},  // 30
    {10034, 3, 0, -1, nullptr},  // 31
    {-1, 3, 32, -1, nullptr},  // 32
    {-1, 3, 64, -1, nullptr},  // 33
    {10012, 2, 0, -1, &kCodes34},  // 34
    {10037, 2, 0, -1, &kCodes35},  // 35
    {10678, 2, 0, -1, &kCodes36},  // 36
    {10004, 3, 16, -1, nullptr},  // 37
    {10016, 2, 0, -1, &kCodes38},  // 38
    {10038, 2, 0, -1, &kCodes39},  // 39
    {10666, 2, 0, -1, &kCodes40},  // 40
    {10687, 3, 16, -1, nullptr},  // 41
    {10008, 3, 64, -1, nullptr},  // 42
    {10024, 3, 64, -1, nullptr},  // 43
    {10045, 3, 32, -1, nullptr},  // 44
    {10003, 2, 0, -1, &kCodes45},  // 45
    {10688, 2, 0, -1, &kCodes46},  // 46
    {10039, 2, 0, 0, &kCodes47},  // 47
    {10052, 2, 0, -1, &kCodes48},  // 48
    {10050, 2, 0, -1, &kCodes49},  // 49
    {10010, 3, 16, -1, nullptr},  // 50
    {10017, 3, 0, -1, nullptr},  // 51
    {-1, 2, 0, -1, &kCodes52},  // 52
    {-1, 2, 0, -1, &kCodes53},  // 53
    {-1, 2, 0, -1, &kCodes54},  // 54
    {-1, 2, 0, -1, &kCodes55},  // 55
    {-1, 2, 0, -1, &kCodes56},  // 56
    {-1, 2, 0, -1, &kCodes57},  // 57
    {-1, 2, 0, -1, &kCodes58},  // 58
    {-1, 2, 0, -1, &kCodes59},  // 59
    {-1, 2, 0, -1, &kCodes60},  // 60
    {-1, 2, 0, -1, &kCodes61},  // 61
    {-1, 2, 0, -1, &kCodes58},  // 62
    {-1, 2, 0, -1, &kCodes63},  // 63
    {-1, 2, 0, -1, &kCodes64},  // 64
    {-1, 2, 0, -1, &kCodes65},  // 65
    {-1, 2, 0, -1, &kCodes66},  // 66
    {10593, 2, 0, -1, &kCodes67},  // 67
    {10594, 2, 0, -1, &kCodes68},  // 68
    {10595, 2, 0, -1, &kCodes69},  // 69
    {10596, 2, 0, -1, &kCodes69},  // 70
    {10597, 2, 0, -1, &kCodes69},  // 71
    {10598, 2, 0, -1, &kCodes72},  // 72
    {10599, 2, 0, -1, &kCodes73},  // 73
    {10051, 3, 64, -1, nullptr},  // 74
    {10046, 2, 0, -1, &kCodes75},  // 75
    {-1, 2, 0, -1, &kCodes76},  // 76
    {-1, 2, 0, -1, &kCodes77},  // 77
    {-1, 2, 0, -1, &kCodes78},  // 78
    {10634, 2, 0, -1, &kCodes79},  // 79
    {10635, 2, 0, -1, &kCodes80},  // 80
    {10636, 2, 0, -1, &kCodes81},  // 81
    {10650, 2, 0, -1, &kCodes82},  // 82
    {10669, 2, 0, -1, &kCodes83},  // 83
    {10725, 2, 0, -1, &kCodes83},  // 84
    {10724, 2, 0, -1, &kCodes83},  // 85
    {10047, 2, 0, -1, &kCodes86},  // 86
    {10672, 2, 0, -1, &kCodes87},  // 87
    {10727, 2, 0, -1, &kCodes88},  // 88
    {10732, 2, 0, -1, &kCodes89},  // 89
    {10723, 2, 0, -1, &kCodes83},  // 90
    {10726, 2, 0, -1, &kCodes83},  // 91
    {10040, 3, 16, 10532, nullptr},  // 92
    {10041, 3, 16, -1, nullptr},  // 93
    {10023, 2, 0, -1, nullptr},  // 94
    {10053, 2, 0, -1, &kCodes95},  // 95
    {10054, 2, 0, -1, &kCodes96},  // 96
    {10055, 2, 0, -1, &kCodes97},  // 97
    {10056, 2, 0, -1, &kCodes98},  // 98
    {10057, 2, 0, -1, &kCodes99},  // 99
    {10058, 2, 0, -1, &kCodes100},  // 100
    {10059, 2, 0, -1, &kCodes101},  // 101
    {10060, 2, 0, -1, &kCodes102},  // 102
    {10061, 2, 0, -1, &kCodes103},  // 103
    {10062, 2, 0, -1, &kCodes104},  // 104
    {10063, 2, 0, -1, &kCodes105},  // 105
    {10064, 2, 0, -1, &kCodes106},  // 106
    {10065, 2, 0, -1, &kCodes107},  // 107
    {10066, 2, 0, -1, &kCodes108},  // 108
    {10067, 2, 0, -1, &kCodes109},  // 109
    {10069, 2, 0, -1, &kCodes110},  // 110
    {10070, 2, 0, -1, &kCodes111},  // 111
    {10071, 2, 0, -1, &kCodes112},  // 112
    {10072, 2, 0, -1, &kCodes113},  // 113
    {10073, 2, 0, -1, &kCodes114},  // 114
    {10074, 2, 0, -1, &kCodes115},  // 115
    {10075, 2, 0, -1, &kCodes116},  // 116
    {10076, 2, 0, -1, &kCodes117},  // 117
    {10077, 2, 0, -1, &kCodes118},  // 118
    {10078, 2, 0, -1, &kCodes119},  // 119
    {10079, 2, 0, -1, &kCodes120},  // 120
    {10080, 2, 0, -1, &kCodes121},  // 121
    {10081, 2, 0, -1, &kCodes122},  // 122
    {10082, 2, 0, -1, &kCodes123},  // 123
    {10083, 2, 0, -1, &kCodes124},  // 124
    {10084, 2, 0, -1, &kCodes125},  // 125
    {10085, 2, 0, -1, &kCodes126},  // 126
    {10086, 2, 0, -1, &kCodes127},  // 127
    {10087, 2, 0, -1, &kCodes128},  // 128
    {10088, 2, 0, -1, &kCodes129},  // 129
    {10089, 2, 0, -1, &kCodes130},  // 130
    {-1, 3, 16, -1, nullptr},  // 131
    {-1, 3, 16, -1, nullptr},  // 132
    {-1, 3, 16, -1, nullptr},  // 133
    {-1, 3, 16, -1, nullptr},  // 134
    {-1, 3, 16, -1, nullptr},  // 135
    {-1, 3, 16, -1, nullptr},  // 136
    {-1, 3, 16, -1, nullptr},  // 137
    {-1, 3, 16, -1, nullptr},  // 138
    {-1, 3, 16, -1, nullptr},  // 139
    {-1, 3, 16, -1, nullptr},  // 140
    {-1, 3, 16, -1, nullptr},  // 141
    {-1, 3, 16, -1, nullptr},  // 142
    {-1, 3, 16, -1, nullptr},  // 143
    {-1, 3, 16, -1, nullptr},  // 144
    {-1, 3, 16, -1, nullptr},  // 145
    {-1, 3, 16, -1, nullptr},  // 146
    {-1, 3, 16, -1, nullptr},  // 147
    {-1, 3, 16, -1, nullptr},  // 148
    {-1, 3, 16, -1, nullptr},  // 149
    {-1, 3, 16, -1, nullptr},  // 150
    {-1, 3, 16, -1, nullptr},  // 151
    {-1, 3, 16, -1, nullptr},  // 152
    {-1, 3, 16, -1, nullptr},  // 153
    {-1, 3, 16, -1, nullptr},  // 154
    {-1, 3, 16, -1, nullptr},  // 155
    {-1, 3, 16, -1, nullptr},  // 156
    {-1, 3, 16, -1, nullptr},  // 157
    {-1, 3, 16, -1, nullptr},  // 158
    {-1, 3, 16, -1, nullptr},  // 159
    {-1, 3, 16, -1, nullptr},  // 160
    {-1, 3, 16, -1, nullptr},  // 161
    {-1, 3, 16, -1, nullptr},  // 162
    {-1, 3, 16, -1, nullptr},  // 163
    {-1, 3, 16, -1, nullptr},  // 164
    {-1, 3, 16, -1, nullptr},  // 165
    {-1, 3, 16, -1, nullptr},  // 166
    {-1, 3, 16, -1, nullptr},  // 167
    {-1, 3, 16, -1, nullptr},  // 168
    {-1, 3, 16, -1, nullptr},  // 169
    {-1, 3, 16, -1, nullptr},  // 170
    {-1, 3, 16, -1, nullptr},  // 171
    {-1, 3, 16, -1, nullptr},  // 172
    {-1, 3, 16, -1, nullptr},  // 173
    {-1, 3, 16, -1, nullptr},  // 174
    {-1, 3, 16, -1, nullptr},  // 175
    {-1, 3, 16, -1, nullptr},  // 176
    {-1, 3, 16, -1, nullptr},  // 177
    {-1, 3, 16, -1, nullptr},  // 178
    {-1, 3, 16, -1, nullptr},  // 179
    {-1, 3, 16, -1, nullptr},  // 180
    {-1, 3, 16, -1, nullptr},  // 181
    {-1, 3, 16, -1, nullptr},  // 182
    {-1, 3, 16, -1, nullptr},  // 183
    {-1, 3, 16, -1, nullptr},  // 184
    {-1, 3, 16, -1, nullptr},  // 185
    {-1, 3, 16, -1, nullptr},  // 186
    {-1, 3, 16, -1, nullptr},  // 187
    {-1, 3, 16, -1, nullptr},  // 188
    {-1, 3, 16, -1, nullptr},  // 189
    {-1, 3, 16, -1, nullptr},  // 190
    {-1, 3, 16, -1, nullptr},  // 191
    {-1, 3, 16, -1, nullptr},  // 192
    {-1, 3, 16, -1, nullptr},  // 193
    {-1, 3, 16, -1, nullptr},  // 194
    {10018, 2, 0, -1, &kCodes195},  // 195
    {10675, 2, 0, -1, &kCodes196},  // 196
    {10631, 2, 0, -1, &kCodes197},  // 197
    {10630, 3, 32, -1, nullptr},  // 198
    {10370, 3, 32, -1, nullptr},  // 199
    {10371, 3, 32, -1, nullptr},  // 200
    {10372, 3, 32, -1, nullptr},  // 201
    {10373, 3, 64, -1, nullptr},  // 202
    {10021, 3, 43, -1, nullptr},  // 203
};
// clang-format on

}  // namespace

pt::ItemTable& imageItems()
{
    // Built on the first call and then kept, so every caller gets the same table. Names and units
    // changed for one record stay until they are set again, not just the values.
    static pt::ItemTable table(kItems);
    return table;
}

// Gives the setter the mode texts separately, because item 42 is a text item without a code table
// of its own.
const pt::CodeTable& shootingModeCodes()
{
    return kShootingModes;
}

const pt::CodeTable* imageItemCodes(int index)
{
    // An index outside the table and an item without codes, such as item 0, both give null, so a
    // caller has to test the result before using it.
    return index >= 0 && index < kImageItemCount ? kItems[index].table : nullptr;
}

}  // namespace ptb
