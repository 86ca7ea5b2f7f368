/*
 * Decides from plain values whether a save may start and what follows it. DecideSaveSize first
 * applies the type's entries in kRules, then the limits of the format itself, whose refusal
 * replaces an earlier question.
 */
#include "SaveDecisions.h"

#include "image/ImageFile.h"

namespace save {

namespace {

using platform::ImageFormat;

// Which of the sizes a rule looks at.
enum class Measure { SaveWidthWhole, OrgWidth, NotWiderThanHigh };

struct SizeRule {
    SaveType type;
    Measure measure;
    double limit;  // the rule applies when the measure exceeds it
    SizeVerdict verdict;
    const char* key;
};

// Limits are exclusive: a BMP 10000 wide passes and one of 10001 asks. NotWiderThanHigh ignores
// its limit.
constexpr SizeRule kRules[] = {
    {SaveType::Bmp, Measure::SaveWidthWhole, 10000, SizeVerdict::Ask, "#WarningMsg_21000"},
    {SaveType::Pict, Measure::OrgWidth, 4000.0, SizeVerdict::Refuse, "#ErrorMsg_10006"},
    {SaveType::QuickTimeVR, Measure::NotWiderThanHigh, 0, SizeVerdict::Refuse, "#WarningMsg_20006"},
};

bool Applies(const SizeRule& rule, const SaveSizes& sizes)
{
    switch (rule.measure) {
    // A width of 10000.9 counts as 10000 and asks nothing, whereas a PICT width of 4000.5 is
    // refused.
    case Measure::SaveWidthWhole: return double(int(sizes.saveWidth)) > rule.limit;  // the integer part only
    case Measure::OrgWidth: return sizes.orgWidth > rule.limit;
    case Measure::NotWiderThanHigh: return !sizes.finalWiderThanHigh;
    }
    return false;
}

}  // namespace

SizeDecision DecideSaveSize(SaveType type, const SaveSizes& sizes)
{
    SizeDecision decision;
    // Set before the rules run, so a refusal carries it too.
    decision.wholeWidth = type == SaveType::QuickTimeVR && sizes.mergeDir == 3;
    for (const SizeRule& rule : kRules)
        if (rule.type == type && Applies(rule, sizes)) {
            decision.verdict = rule.verdict;
            decision.messageKey = rule.key;
            if (rule.verdict == SizeVerdict::Refuse)
                return decision;
        }
    const SaveTypeRow& row = RowOf(type);
    // The movie has no still format and skips this check.
    if (row.format != ImageFormat::Unknown &&
        !CheckFormatLimits(row.format, int(sizes.saveWidth), int(sizes.saveHeight)).ok()) {
        decision.verdict = SizeVerdict::Refuse;
        decision.messageKey = "#SaveErrors_ImageTooLarge";
    }
    return decision;
}

AfterSave DecideAfterSave(SaveType type, bool saved, bool hasSaveFolder)
{
    AfterSave after;
    // The defaults post nothing and ask nothing.
    if (!saved)
        return after;
    after.postOpenDocumentsIB = hasSaveFolder;
    after.askOpen = true;
    after.questionKey = "#WarningMsg_20004";
    after.openNotification = type == SaveType::QuickTimeVR ? "openDocumentQTVR" : "openDocuments";
    return after;
}

}  // namespace save
