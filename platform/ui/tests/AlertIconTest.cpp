#include "ui/AlertService.h"

#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

using platform::AlertRequest;
using platform::AlertStyle;

AlertRequest Request(AlertStyle style, const char* alternate, const char* other)
{
    AlertRequest request;
    request.style = style;
    request.message = "text";
    request.defaultButton = "Yes";
    request.alternateButton = alternate;
    request.otherButton = other;
    return request;
}

// A question must not wear the error cross, whatever style it was raised with; an alert with a
// single button keeps the icon of its style.
TEST(AlertIcon, QuestionsShowTheQuestionIconAndSingleButtonAlertsTheirStyle)
{
    struct Case {
        AlertStyle style;
        const char* alternate;
        const char* other;
        int icon;
    } cases[] = {
        {AlertStyle::Critical, "No", "", QMessageBox::Question},
        {AlertStyle::Critical, "", "No", QMessageBox::Question},
        {AlertStyle::Warning, "No", "Cancel", QMessageBox::Question},
        {AlertStyle::Critical, "", "", QMessageBox::Critical},
        {AlertStyle::Warning, "", "", QMessageBox::Warning},
        {AlertStyle::Informational, "", "", QMessageBox::Information},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::AlertIcon(Request(c.style, c.alternate, c.other)), c.icon)
            << int(c.style) << " '" << c.alternate << "' '" << c.other << "'";
}

}  // namespace
