// The one place where the application reads and writes its lasting settings, in the user's
// defaults: shooting mode, the user's lenses beside the built-in lens list, preview size, main
// window frame and the visibility of the two guidance areas.
#pragma once

template <class T>
class SharedInstance;

#include <QRectF>
#include <QVariantList>
#include <QVariantMap>

// User-defaults keys. The two guidance keys hold the VISIBLE state, whatever their names say.
namespace prefkeys {
inline constexpr char kDefaultShootingMode[] = "DefaultShootingMode";
inline constexpr char kUserLensArray[] = "UserLens_Array";
inline constexpr char kDefaultMiddleSize[] = "DefaultMiddleSize";
inline constexpr char kMainWindow[] = "MainWindow";
inline constexpr char kIsStbBounds[] = "IsStbBounds";
inline constexpr char kStdBounds[] = "StdBounds";
inline constexpr char kMainGuidanceHide[] = "MainGuidanceHide";
inline constexpr char kSubGuidanceHide[] = "subGuidanceHide";
inline constexpr char kWindowX[] = "Window_x";
inline constexpr char kWindowY[] = "Window_y";
inline constexpr char kWindowWidth[] = "Window_width";
inline constexpr char kWindowHeight[] = "Window_height";
// Lens dictionaries, in "UserLens_Array" and in the built-in list's "AppLens_Array".
inline constexpr char kFocalLength[] = "FocalLength";
inline constexpr char kLensName[] = "LensName";
inline constexpr char kIsUserEdit[] = "IsUserEdit";
inline constexpr char kAppLensArray[] = "AppLens_Array";
}  // namespace prefkeys

class CPreferences {
public:
    static CPreferences* sharedPreferences();
    // Drops the shared instance so the next caller reads the defaults and the lens list afresh.
    static void resetSharedPreferences();

    int defaultShootingMode() const;
    void setDefaultShootingMode(int mode);

    // The built-in lenses followed by the user's, as stored.
    QVariantList lensArray() const;
    int defaultIndex() const { return _defaultIndex; }
    int builtInLensCount() const { return int(_appLensArray.size()); }
    void addLens(int focalLength, const QString& name);
    // An index into lensArray() that names a user lens; other indexes change nothing.
    void deleteLens(int index);

    int middleSize() const;
    void setMiddleSize(int size);

    QRectF getMainWindow() const;  // {0, 0, 640, 400} when none is stored
    void setMainWindow(const QRectF& frame, bool zoomed);
    bool isPrefMainWindowBounds() const;
    bool isPrefGlobalBounds() const { return isPrefMainWindowBounds(); }
    bool isStdBounds() const;

    bool getMainGuidanceVisible() const;
    void setMainGuidanceVisible(bool visible);
    bool getSubGuidanceVisible() const;
    void setSubGuidanceVisible(bool visible);

    // The first built-in lens of exactly 35 mm; the built-in count when there is none.
    static int computeDefaultIndex(const QVariantList& builtInLenses);

private:
    friend class SharedInstance<CPreferences>;
    CPreferences();
    QVariantList userLenses() const;
    void write(const char* key, const QVariant& value);

    int _defaultIndex = 0;
    QVariantList _appLensArray;
};
