#include "CAboutBoxWinCtrl.h"

#include "common/WindowCentering.h"
#include "ui/MainBundle.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
CAboutBoxWinCtrl* sAboutBoxWinCtrl = nullptr;
}

CAboutBoxWinCtrl* CAboutBoxWinCtrl::sharedAboutBox()
{
    if (!sAboutBoxWinCtrl)
        sAboutBoxWinCtrl = new CAboutBoxWinCtrl;
    return sAboutBoxWinCtrl;
}

bool CAboutBoxWinCtrl::hasSharedAboutBox()
{
    return sAboutBoxWinCtrl != nullptr;
}

void CAboutBoxWinCtrl::releaseShared()
{
    // Deleting null does nothing, and the destructor clears the pointer, so a repeated call has no
    // effect.
    delete sAboutBoxWinCtrl;
}

CAboutBoxWinCtrl::~CAboutBoxWinCtrl()
{
    if (sAboutBoxWinCtrl == this)
        sAboutBoxWinCtrl = nullptr;
}

int CAboutBoxWinCtrl::languageCount()
{
    return int(platform::MainBundle::localizations().size());
}

CAboutBoxWinCtrl::CAboutBoxWinCtrl()
{
    setWindowTitle(platform::LocalizedString("#AppleMenu_AboutPanoquilt"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(platform::ImageNamed("Panoquilt")));
    icon->setAlignment(Qt::AlignCenter);
    mInfoText1 = new QLabel(this);
    mInfoText1->setAlignment(Qt::AlignCenter);
    QFont bold = mInfoText1->font();
    bold.setBold(true);
    mInfoText1->setFont(bold);
    mInfoText2 = new QLabel(this);
    mInfoText2->setAlignment(Qt::AlignCenter);
    mInfoText2->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(platform::LocalizedString("#AlertOKButtons_OK"), QDialogButtonBox::AcceptRole);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(icon);
    layout->addWidget(mInfoText1);
    layout->addWidget(mInfoText2);
    layout->addWidget(buttons);

    // With version 2.5 and 12 localizations the line ends in 2.5(12L).
    mInfoText1->setText(platform::FormatString("%@%@(%dL)", {platform::LocalizedString("#AboutBox_OrvanUtilitiesPanoquiltVersion"),
                                                              platform::MainBundle::infoValue("CFBundleShortVersionString"),
                                                              languageCount()}));
    mInfoText2->setText(platform::LocalizedString("#AboutBox_Copyright"));
    // Comes after the texts, since the size hint depends on them; the width is at least 340, while
    // 0 leaves the height to the hint.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
    centerOnScreen(this);
}
