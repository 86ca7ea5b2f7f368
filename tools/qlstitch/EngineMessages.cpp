/*
 * Turns an engine code into the Failure that ends the run. The code is first mapped to an alert
 * code, and that alert is then looked up for an exit status and message, so engine code 5 becomes
 * alert -108 and ends as out of memory. Codes or alerts without a row fall through to general
 * values.
 */
#include "EngineMessages.h"

#include <string>

namespace qlstitch {

namespace {

struct CodeRow {
    int engineCode;
    int alertCode;
};

const CodeRow kAlertCodes[] = {
    {1, 11900}, {2, 11901}, {3, 11902}, {4, -34},    {5, -108},   {6, -50},
    {7, -128},  {8, 11904}, {9, 11905}, {10, 11906}, {11, 11907}, {12, 11908},
};
const int kOtherAlert = 11909;

struct AlertRow {
    int alertCode;
    ExitStatus status;
    const char* text;  // null: the application shows nothing
};

// Alerts left out here, such as 11904 from engine code 8, end in the general stitch failure. Alert
// codes must stay unique, since the first matching row is used.
const AlertRow kAlerts[] = {
    {11900, kExitNoOverlap, "the photos could not be stitched: no overlap was found between them"},
    {11901, kExitNoOverlap, "the photos could not be joined: check that neighbours overlap and are in order"},
    {11906, kExitNoOverlap, "the photos could not be joined: check that neighbours overlap and are in order"},
    {11902, kExitNoOverlap, "the photos could not be placed into one panorama"},
    {kJoinsDoNotFitAlert, kExitNoOverlap, "the joins between the photos do not fit together into a panorama"},
    {-108, kExitOutOfMemory, "not enough memory to stitch these photos"},
    {-34, kExitOutputNotWritable, "not enough disk space to write the panorama"},
    {-128, kExitCancelled, "cancelled"},
    // The engine checks its arguments before it starts, and qlstitch hands it only
    // valid ones, so this is a registration that could not be fitted.
    {-50, kExitNoOverlap, nullptr},
};

}  // namespace

int AlertCode(int engineCode)
{
    if (engineCode == 0)
        return 0;
    for (const CodeRow& row : kAlertCodes)
        if (row.engineCode == engineCode)
            return row.alertCode;
    // Reached by a nonzero code outside 1 to 12.
    return kOtherAlert;
}

void ThrowIfEngineError(int engineCode, const char* doing)
{
    int alert = AlertCode(engineCode);
    if (alert == 0)
        return;
    std::string detail = std::string(doing) + " failed (engine code " +
                         std::to_string(engineCode) + ")";
    // A row with null text still decides the status, but its message is built from the step name
    // and engine code.
    for (const AlertRow& row : kAlerts)
        if (row.alertCode == alert)
            throw Failure(row.status, row.text ? row.text
                                               : detail + ": the photos could not be matched; "
                                                          "do they overlap?");
    // No row matched, so the message can give just the step and the raw code.
    throw Failure(kExitStitchFailed, detail);
}

}  // namespace qlstitch
