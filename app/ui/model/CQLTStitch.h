// The user interface's one way into the stitching engine. It gathers the inputs of a stitch,
// makes every engine call inside a progress dialog, receives the engine's callbacks, keeps the
// record of the merged panorama that the image model and the views read, converts between the
// preview panorama (middle coordinates) and the full-size panorama, keeps the crop and output
// size of a save, renders the full-size result into a temporary BMP file and turns engine codes
// into alerts.
#pragma once

#include <QPoint>

#include "QLTypes.h"
#include "RefusedPair.h"
#include "UnfittedJoint.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class CQLTImage;
class CQLTProgressCtrl;

// What the stitch takes of each photograph: its preview DIB and its full-size BMP file.
class CQLTStitchSource {
public:
    virtual ~CQLTStitchSource() = default;
    virtual int count() const = 0;
    // The middle-size DIB handle; 0 when it could not be made.
    virtual unsigned long middleImageBMP(int index) = 0;
    // The full-size BMP file (written on first request); null when it could not be written, which
    // the source has then reported to the user.
    virtual const char* fileName(int index) = 0;
};

class CQLTStitch {
public:
    // The arrays' capacity: a stitch takes at most this many photographs.
    static constexpr int kMaxImages = 10000;

    CQLTStitch();
    ~CQLTStitch();
    static CQLTStitch* GetCurrent();

    // Stitch and engine calls; each answers true on success.
    bool stitchInitialize(int mergeDir, long horNoOfImg, long verNoOfImg, const QList<CQLTImage*>& images,
                          int shootingMode, float focalLength, bool cropping, bool adjusting,
                          long saveZoomRate, int display, qlt_SFraction coefficient);
    bool stitchInitialize(int mergeDir, long horNoOfImg, long verNoOfImg, CQLTStitchSource& images,
                          int shootingMode, float focalLength, bool cropping, bool adjusting,
                          long saveZoomRate, int display, qlt_SFraction coefficient);
    void mergePreview();
    // 0 Normal: the projection for the shooting; 1 Wide and any other value: the plane.
    bool changeMapping(int displayFormat);
    // points: each entry one qlt_STwoPoints.
    bool modify_joint(const qlt_SJointInfo& joint, int jointKind, const QList<QByteArray>& points);
    // The full-size result file, rendered when it does not exist yet.
    bool getFinalImageFile(QString& path, float& angle, bool wholeWidth);
    bool merge_original_file(const QString& path, tagRECT middleRect, QSizeF outputSize, float& angle);
    void terminate();
    bool isInitialized() const { return _initialized; }
    // Ends the engine's state and drops the image model's stitch data with it, so that no
    // panorama is left whose engine state is gone.
    void discardStitch();

    // The projection for the shooting.
    static int thinkMapping(int mergeDir, int shootingMode);

    // Results.
    qlt_SMergedImg getMergeImage() const { return _lastMergedImg; }
    bool isWidthLongerThanHeightOfFinalImage() const;
    // The alert of an alert code; silent for codes without one.
    void displayStitchAlert(int alertCode);
    // Whether displayStitchAlert shows anything for the code.
    static bool hasAlertFor(int alertCode);
    // The alert of a merge that failed without a word of its own: the joins made of all.
    void displayMergeStopped();
    // The alert of a ring whose joins do not fit together, naming the focal length used.
    void displayRingDoesNotFit();
    // The joint (1-based photo numbers) whose photos the last merge found not to overlap;
    // {0, 0} when the last merge refused none.
    QPoint refusedJoint() const { return _refusedJoint; }
    // Whether the user chose to correct the refused joint by hand: the merge then went on with
    // the joint placed by the arrangement, and the joint dialog is to be opened for it.
    bool jointToCorrect() const { return _jointToCorrect; }
    // After the joint dialog: false when no refused joint is left, the merge then being whole;
    // true with refusedJoint() the first joint the engine still holds refused.
    bool takeNextRefusedJoint();
    // Raises "StitchError" carrying the alert code of a non-zero engine code.
    static void throw_if_error(uint32_t engineCode);
    static int alertCodeFor(uint32_t engineCode);
    static const char* alertKeyFor(int alertCode);

    // The engine's callbacks.
    bool callback_MergePreview(unsigned short percent, unsigned long dib, unsigned short joins, tagPOINT** quads,
                               tagRECT crop, unsigned short leftCut, unsigned short rightCut, unsigned long width,
                               unsigned long height);
    bool callback_MergeOriginal(unsigned short percent);

    // Crop and output size; rectangles named middle are in middle coordinates, org and original
    // in full-size coordinates.
    tagRECT getOrgCropRect() const { return _curCropOrgRect; }
    void setMiddleCropRect(tagRECT rect);
    void resetCropRect();
    void set_cropping(bool cropping);
    bool cropping() const { return _cropping; }
    QSizeF get_save_image_org_size() const;
    void set_save_image_org_size(int width, int height);
    void setup_save_image_size();
    int org_to_mid(int x) const;
    int mid_to_org(int x) const;
    void original_to_middle_rect(const tagRECT& source, tagRECT& destination) const;
    void middle_to_original_rect(const tagRECT& source, tagRECT& destination) const;
    void correct_original_crop_rect(tagRECT& rect) const;
    void think_crop_rect(tagRECT& rect, bool wholeWidth) const;
    void setup_MergedImg(qlt_SMergedImg& merged, tagRECT crop, unsigned short leftCut, unsigned short rightCut,
                         unsigned long width, unsigned long height) const;
    void setup_std_crop();
    void deleteStitchFile();
    static int getBig(int a, int b) { return a > b ? a : b; }
    static int getSmall(int a, int b) { return a < b ? a : b; }
    tagRECT getMiddleCropRect() const { return _mergedImg.midCropRect; }

    // The full-size result's path.
    static QString finalFilePath();

    // 24-bit BMP files: the whole file of an image (nothing when memory is short or the image's
    // layout is not one the writer takes), and an image read from such a file (null on failure).
    static std::optional<QByteArray> createBMPDataFromNSImage(const QImage& image);
    static QImage createNSImageFromBMPFile(const QString& path);

    // State the phases and tests read.
    int mergeDir() const { return _mergeDir; }
    int shootingMode() const { return _shootingMode; }
    float focalLength() const { return _focalLength; }
    int saveZoomRate() const { return _saveZoomRate; }
    const qlt_SMergedImg& mergedImg() const { return _mergedImg; }
    // Whether the last merge ended by the user's Cancel, not by photos that would not join.
    bool mergeWasCancelled() const { return _mergeCancelled; }
    // While a preview merge runs, the photos not joined yet are merely waiting for their turn.
    bool isMerging() const { return _merging; }
    CQLTProgressCtrl* progressCtrl() const { return _progressCtrl; }

private:
    // The stitch-error alert of a merge refused at a joint, naming its photos and what is wrong
    // with them, and offering to correct the joint by hand where that can help; NoJoint when the
    // engine named no joint. Finding out may end the engine's stitch.
    enum class RefusalAnswer { NoJoint, Accept, CorrectByHand };
    RefusalAnswer displayRefusedJoint();
    // The alert's words for the pair: its photos and what is wrong with them.
    QString refusalText(const stitchkit::RefusedPair& pair) const;
    // "at a focal length of 35.0 mm (read from the photos)": the stitch's focal and its source.
    QString focalUsedText() const;
    // After a merge, a warning naming the joints the engine joined but could not fit (their
    // seams narrowed), with the focal length used, the likely cause; nothing when there are none.
    void displayUnfittedJoints();
    // Lets refused pairs be placed by the arrangement, starting the stitch anew when finding out
    // about the refusal has ended it.
    bool keepRefusedJointsAndRestart();
    bool makeParam(CQLTStitchSource& images);
    CQLTProgressCtrl* beginProgress(const char* text1Key);
    void endProgress();
    bool progressRule(unsigned short percent);
    // The conversions against given full-size bounds of the panorama.
    void middle_to_original_rect(const tagRECT& source, tagRECT& destination, const qlt_Rect& bounds) const;
    static void correct_original_crop_rect(tagRECT& rect, const qlt_Rect& bounds);
    struct RenderOutputs;
    void setup_after_render(const RenderOutputs& out);

    bool _initialized = false;
    bool _mergeCancelled = false;
    bool _merging = false;
    char* _fileNameArray[kMaxImages] = {};
    unsigned long _imgToMerge[kMaxImages] = {};
    int _imageCount = 0;
    qlt_SMergedImg _mergedImg;
    qlt_SMergedImg _lastMergedImg;
    tagRECT _curCropOrgRect{};
    int _mergeDir = 0;
    int _shootingMode = 0;
    float _focalLength = 0;
    bool _adjusting = false;
    int _saveZoomRate = 0;
    int _display = 0;
    bool _grayScale = false;
    qlt_SFraction _middleImageSizeCoefficient;
    bool _cropping = false;
    bool _isOverRange = false;
    QPoint _refusedJoint{0, 0};
    // The size of the file a write failure was about, for telling a full disk from a failed write.
    qint64 _bytesToWrite = 1 << 20;
    bool _jointToCorrect = false;
    QSizeF _saveImageOrgSize{0, 0};
    QSizeF _cropSaveImageOrgSize{0, 0};
    QSizeF _noCropSaveImageOrgSize{0, 0};
    CQLTProgressCtrl* _progressCtrl = nullptr;
    // The part of the bar the engine's percentages fill; the rest is the caller's to fill.
    unsigned short _engineShare = 100;
    tagRECT _finalImageMidCropRect{};
    QSizeF _finalImageOrgSize{0, 0};
    float _finalImageHoriAngle = 0;
};

// The exception the bridge raises for an engine failure; reason is the alert code in decimal.
struct CQLTStitchException {
    QString name;
    QString reason;
};
