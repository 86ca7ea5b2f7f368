#include "CPreferences.h"

#include "common/SharedInstance.h"

#include "ui/MainBundle.h"
#include "ui/PropertyList.h"
#include "ui/UserDefaults.h"

namespace {

platform::UserDefaults& Defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

constexpr QRectF kDefaultMainWindow(0, 0, 640, 400);

}  // namespace

CPreferences* CPreferences::sharedPreferences()
{
    return SharedInstance<CPreferences>::get();
}

void CPreferences::resetSharedPreferences()
{
    SharedInstance<CPreferences>::release();
}

CPreferences::CPreferences()
{
    const QString path = platform::MainBundle::pathForResource("AppLensList", "plist");
    if (!path.isEmpty()) {
        // The QVariant conversions turn a root that is no dictionary, or a missing key, into an
        // empty list, so the constructor goes on with no built-in lenses.
        const auto list = platform::ReadPropertyListFile(path);
        _appLensArray = list.value.toMap().value(prefkeys::kAppLensArray).toList();
    }
    _defaultIndex = computeDefaultIndex(_appLensArray);
}

int CPreferences::computeDefaultIndex(const QVariantList& builtInLenses)
{
    // Focal lengths 28, 35, 50 stop the count at 1; 28, 50 run through to 2; an empty list gives
    // 0.
    int index = 0;
    for (const QVariant& lens : builtInLenses) {
        if (lens.toMap().value(prefkeys::kFocalLength).toInt() == 35)
            break;
        ++index;
    }
    return index;
}

void CPreferences::write(const char* key, const QVariant& value)
{
    Defaults().setObject(value, key);
    Defaults().synchronize();
}

int CPreferences::defaultShootingMode() const
{
    const QVariant value = Defaults().objectForKey(prefkeys::kDefaultShootingMode);
    return value.isValid() ? value.toInt() : 0;
}

void CPreferences::setDefaultShootingMode(int mode)
{
    write(prefkeys::kDefaultShootingMode, mode);
}

QVariantList CPreferences::userLenses() const
{
    return Defaults().arrayForKey(prefkeys::kUserLensArray).value_or(QVariantList());
}

QVariantList CPreferences::lensArray() const
{
    return _appLensArray + userLenses();
}

void CPreferences::addLens(int focalLength, const QString& name)
{
    QVariantList lenses = userLenses();
    // Appended last, so the indexes of existing lenses stay as they were.
    lenses << QVariantMap{{prefkeys::kFocalLength, focalLength}, {prefkeys::kLensName, name}, {prefkeys::kIsUserEdit, true}};
    write(prefkeys::kUserLensArray, lenses);
}

void CPreferences::deleteLens(int index)
{
    QVariantList lenses = userLenses();
    // With 5 built-in lenses, index 6 is user lens 1, while index 4 gives -1 and is turned away
    // below.
    const int userIndex = index - builtInLensCount();
    if (userIndex < 0 || userIndex >= lenses.size())
        return;
    lenses.removeAt(userIndex);
    write(prefkeys::kUserLensArray, lenses);
}

int CPreferences::middleSize() const
{
    const QVariant value = Defaults().objectForKey(prefkeys::kDefaultMiddleSize);
    // Only an absent value means 400; a stored 0 comes back as 0.
    return value.isValid() ? value.toInt() : 400;
}

void CPreferences::setMiddleSize(int size)
{
    write(prefkeys::kDefaultMiddleSize, size);
}

QRectF CPreferences::getMainWindow() const
{
    const auto frame = Defaults().dictionaryForKey(prefkeys::kMainWindow);
    if (!frame)
        return kDefaultMainWindow;
    return QRectF(frame->value(prefkeys::kWindowX).toFloat(), frame->value(prefkeys::kWindowY).toFloat(),
                  frame->value(prefkeys::kWindowWidth).toFloat(), frame->value(prefkeys::kWindowHeight).toFloat());
}

void CPreferences::setMainWindow(const QRectF& frame, bool zoomed)
{
    // Not synchronized by itself: the write() below does it for both entries.
    Defaults().setObject(QVariantMap{{prefkeys::kWindowX, float(frame.x())},
                                     {prefkeys::kWindowY, float(frame.y())},
                                     {prefkeys::kWindowWidth, float(frame.width())},
                                     {prefkeys::kWindowHeight, float(frame.height())}},
                         prefkeys::kMainWindow);
    write(prefkeys::kIsStbBounds, QVariantMap{{prefkeys::kStdBounds, zoomed}});
}

bool CPreferences::isPrefMainWindowBounds() const
{
    return Defaults().dictionaryForKey(prefkeys::kMainWindow).has_value();
}

bool CPreferences::isStdBounds() const
{
    // The flag lies one level down, in a dictionary of its own, as setMainWindow() stores it.
    const auto bounds = Defaults().dictionaryForKey(prefkeys::kIsStbBounds);
    return bounds && bounds->value(prefkeys::kStdBounds).toBool();
}

bool CPreferences::getMainGuidanceVisible() const
{
    const QVariant value = Defaults().objectForKey(prefkeys::kMainGuidanceHide);
    return value.isValid() ? value.toBool() : true;
}

void CPreferences::setMainGuidanceVisible(bool visible)
{
    write(prefkeys::kMainGuidanceHide, visible);
}

bool CPreferences::getSubGuidanceVisible() const
{
    const QVariant value = Defaults().objectForKey(prefkeys::kSubGuidanceHide);
    return value.isValid() ? value.toBool() : true;
}

void CPreferences::setSubGuidanceVisible(bool visible)
{
    write(prefkeys::kSubGuidanceHide, visible);
}
