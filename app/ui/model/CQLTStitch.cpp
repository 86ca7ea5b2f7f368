#include "CQLTStitch.h"

#include "CQLTImageModel.h"
#include "GlobalMemory.h"
#include "Projection.h"
#include "TempWriteFailure.h"
#include "common/CQLTProgressCtrl.h"
#include "files/PrivateTempFolder.h"
#include "qlproc.h"
#include "ui/AlertService.h"
#include "ui/StringsTable.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

CQLTStitch* sStitch = nullptr;

signed char hook_callback_MergePreview(unsigned short percent, unsigned long dib, unsigned short joins,
                                       tagPOINT** quads, tagRECT crop, unsigned short leftCut,
                                       unsigned short rightCut, unsigned long width, unsigned long height)
{
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    return bridge && bridge->callback_MergePreview(percent, dib, joins, quads, crop, leftCut, rightCut, width, height);
}

signed char hook_callback(unsigned short percent)
{
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    return bridge && bridge->callback_MergeOriginal(percent);
}

// The alert code an exception from inside an engine call carries; 0 for anything else.
int AlertCodeOf(const CQLTStitchException& error)
{
    return error.name == QLatin1String("StitchError") ? error.reason.toInt() : 0;
}

struct AlertRow {
    uint32_t engineCode;
    int alertCode;
};

// No engine code gives 11903.
constexpr AlertRow kAlertCodes[] = {
    {1, 11900}, {2, 11901}, {3, 11902}, {4, -34},    {5, -108},   {6, -50},
    {7, -128},  {8, 11904}, {9, 11905}, {10, 11906}, {11, 11907}, {12, 11908},
};
constexpr int kOtherAlertCode = 11909;
constexpr int kCancelAlertCode = -128;
constexpr int kRotationAlertCode = 11906;
constexpr int kGeometryAlertCode = 11908;
constexpr int kWriteAlertCode = -34;

struct AlertText {
    int alertCode;
    const char* key;
};

constexpr AlertText kAlertTexts[] = {
    {11900, "#ErrorMsg_30005"},
    {11901, "#ErrorMsg_30006"},
    {11906, "#ErrorMsg_30006"},
    {11902, "#ErrorMsg_30007"},
    {11908, "#ErrorMsg_30008"},
    {-108, "#MacOSErrors_InsufficientFreeMemory"},
    {-34, "#MacOSErrors_NotEnoughedDiskSpace"},
};

// The pack of corresponding points the engine reads: a memory handle of count * 4 signed 32-bit
// values per pair, truncated toward zero.
tagTWO_POINTS_PACK build_two_points_pack(const QList<QByteArray>& points)
{
    tagTWO_POINTS_PACK pack{0, 0};
    if (points.isEmpty())
        return pack;
    const HGLOBAL handle = MemUtil_GlobalAlloc(GHND, (unsigned long)points.size() * 16);
    if (!handle)
        CQLTStitch::throw_if_error(QLPROC_ERR_MEMORY);
    auto* values = static_cast<int32_t*>(MemUtil_GlobalLock(handle));
    for (const QByteArray& data : points) {
        qlt_STwoPoints pair;
        std::memcpy(&pair, data.constData(), std::min<size_t>(sizeof pair, size_t(data.size())));
        *values++ = int32_t(pair.x1);
        *values++ = int32_t(pair.y1);
        *values++ = int32_t(pair.x2);
        *values++ = int32_t(pair.y2);
    }
    pack.dwCount = (unsigned long)points.size();
    pack.hPoints = handle;
    return pack;
}

void destroy_two_points_pack(tagTWO_POINTS_PACK& pack)
{
    if (pack.hPoints)
        MemUtil_GlobalFree(pack.hPoints);
    pack.dwCount = 0;
    pack.hPoints = 0;
}

QString Localized(const char* key)
{
    return platform::LocalizedString(QString::fromLatin1(key));
}

// Every engine step shows the same dialog: the application's title, a line of what it does and
// a Cancel button.
void SetUpProgress(CQLTProgressCtrl& progress, const char* text1Key)
{
    progress.setTitle(Localized("#Panoquilt"));
    progress.setText1(Localized(text1Key));
    progress.setText2(QString());
    progress.setButtunText(Localized("#Cancel"));
}

}  // namespace

CQLTStitch::CQLTStitch()
{
    sStitch = this;
}

CQLTStitch::~CQLTStitch()
{
    if (sStitch == this)
        sStitch = nullptr;
}

CQLTStitch* CQLTStitch::GetCurrent()
{
    return sStitch;
}

int CQLTStitch::thinkMapping(int mergeDir, int shootingMode)
{
    return stitchkit::ProjectionFor(shootingMode, mergeDir);
}

int CQLTStitch::alertCodeFor(uint32_t engineCode)
{
    if (engineCode == 0)
        return 0;
    for (const AlertRow& row : kAlertCodes) {
        if (row.engineCode == engineCode)
            return row.alertCode;
    }
    return kOtherAlertCode;
}

const char* CQLTStitch::alertKeyFor(int alertCode)
{
    for (const AlertText& row : kAlertTexts) {
        if (row.alertCode == alertCode)
            return row.key;
    }
    return nullptr;
}

void CQLTStitch::throw_if_error(uint32_t engineCode)
{
    if (engineCode != 0)
        throw CQLTStitchException{"StitchError", QString::asprintf("%d", alertCodeFor(engineCode))};
}

bool CQLTStitch::hasAlertFor(int alertCode)
{
    const char* key = alertKeyFor(alertCode);
    return key && !Localized(key).isEmpty();
}

void CQLTStitch::displayMergeStopped()
{
    // A merge that stops short must never leave the user with half a panorama and no word of
    // why, whatever the engine's code: the joins made are counted.
    const int made = std::max(0, int(_mergedImg.mergeCntNow));
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Critical;
    request.message = Localized("#ErrorMsg_30005");
    request.informative = platform::FormatString(Localized("#StitchMergeStopped0Of1"),
                                                 {made, int(_mergedImg.mergeCntMax)});
    request.defaultButton = Localized("#AlertOKButtons_OK");
    platform::AlertService::shared().runAlert(request);
}

QString CQLTStitch::focalUsedText() const
{
    // The user can only mend a focal length whose source they know.
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    const char* source = model && model->isAuto() ? "#StitchFocalFromPhotos" : "#StitchFocalFromLens";
    return platform::FormatString(Localized("#StitchFocal0From1"), {QString::number(_focalLength, 'f', 1), Localized(source)});
}

void CQLTStitch::displayRingDoesNotFit()
{
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Critical;
    request.message = Localized("#ErrorMsg_30006");
    request.informative = platform::FormatString(Localized("#StitchRingDoesNotFit0"), {focalUsedText()});
    request.defaultButton = Localized("#AlertOKButtons_OK");
    platform::AlertService::shared().runAlert(request);
}

void CQLTStitch::displayStitchAlert(int alertCode)
{
    // A file the engine could not write says whether the disk is full or the write failed.
    if (alertCode == kWriteAlertCode) {
        ShowTempWriteFailure(QString::fromStdString(platform::PrivateTempFolder::Process().path()), _bytesToWrite);
        return;
    }
    const char* key = alertKeyFor(alertCode);
    if (!key || Localized(key).isEmpty())
        return;
    platform::RunErrorAlert(QString::fromLatin1(key));
}

// ---- Starting a stitch -------------------------------------------------------------------------

namespace {

// The source images of the model, as the stitch takes them.
class ImageListSource : public CQLTStitchSource {
public:
    explicit ImageListSource(const QList<CQLTImage*>& images) : m_images(images) {}
    int count() const override { return int(m_images.size()); }
    unsigned long middleImageBMP(int index) override { return m_images[index]->getMiddleImageBMP(); }
    const char* fileName(int index) override { return m_images[index]->getCharPtr(); }

private:
    const QList<CQLTImage*>& m_images;
};

}  // namespace

bool CQLTStitch::stitchInitialize(int mergeDir, long horNoOfImg, long verNoOfImg, const QList<CQLTImage*>& images,
                                  int shootingMode, float focalLength, bool cropping, bool adjusting,
                                  long saveZoomRate, int display, qlt_SFraction coefficient)
{
    ImageListSource source(images);
    return stitchInitialize(mergeDir, horNoOfImg, verNoOfImg, source, shootingMode, focalLength, cropping, adjusting,
                            saveZoomRate, display, coefficient);
}

bool CQLTStitch::stitchInitialize(int mergeDir, long horNoOfImg, long verNoOfImg, CQLTStitchSource& images,
                                  int shootingMode, float focalLength, bool cropping, bool adjusting,
                                  long saveZoomRate, int display, qlt_SFraction coefficient)
{
    _lastMergedImg = qlt_SMergedImg{};
    terminate();

    _imageCount = images.count();
    _mergedImg.horNoOfImg = int(horNoOfImg);
    _mergedImg.verNoOfImg = int(verNoOfImg);
    _mergedImg.mergeCntMax = int16_t(mergeDir == QLDEF_360 ? _imageCount : _imageCount - 1);
    _mergedImg.mergeCntNow = 0;

    _mergeDir = mergeDir;
    _shootingMode = shootingMode;
    _focalLength = focalLength;
    _adjusting = adjusting;
    _saveZoomRate = int(saveZoomRate);
    _display = display;
    _grayScale = false;
    _isOverRange = false;
    set_cropping(cropping);
    _middleImageSizeCoefficient = coefficient;
    _mergedImg.mapping = thinkMapping(mergeDir, shootingMode);

    // The engine reads rows x per-row entries of the arrays; a stitch that does not fit them, or
    // whose layout asks for more photographs than were given, is refused before the engine runs.
    const long long wanted = (long long)horNoOfImg * verNoOfImg;
    if (_imageCount < 1 || _imageCount > kMaxImages || wanted < 1 || wanted > _imageCount) {
        displayStitchAlert(alertCodeFor(QLPROC_ERR_ARGUMENT));
        return false;
    }
    try {
        if (!makeParam(images))
            return false;
        throw_if_error(uint32_t(QLPROC_Initialize(uint16_t(mergeDir), (unsigned long)horNoOfImg,
                                                  (unsigned long)verNoOfImg, _fileNameArray, _imgToMerge,
                                                  uint16_t(shootingMode), uint16_t(_mergedImg.mapping),
                                                  focalLength)));
        _initialized = true;
        return true;
    } catch (const CQLTStitchException& error) {
        displayStitchAlert(AlertCodeOf(error));
    } catch (...) {
        displayStitchAlert(0);
    }
    return false;
}

bool CQLTStitch::makeParam(CQLTStitchSource& images)
{
    // Entries from an earlier stitch must never reach the engine.
    std::fill(std::begin(_fileNameArray), std::end(_fileNameArray), nullptr);
    std::fill(std::begin(_imgToMerge), std::end(_imgToMerge), 0UL);

    CQLTProgressCtrl progress;
    SetUpProgress(progress, "#PleaseWait");
    if (progress.doDialog() == CQLTProgressCtrl::kCancelResponse) {
        progress.endDialog();
        return false;
    }
    progress.setValue(0);
    const int n = images.count();
    for (int k = 0; k < n; ++k) {
        if (progress.doDialog() == CQLTProgressCtrl::kCancelResponse) {
            progress.endDialog();
            return false;
        }
        const unsigned long dib = images.middleImageBMP(k);
        if (!dib) {
            // A preview DIB that could not be made is memory running short; the engine never
            // sees the empty entry.
            progress.endDialog();
            displayStitchAlert(alertCodeFor(QLPROC_ERR_MEMORY));
            return false;
        }
        const char* file = images.fileName(k);
        if (!file || !*file) {
            // The full-size file could not be written, which the photograph has reported.
            progress.endDialog();
            return false;
        }
        _imgToMerge[k] = dib;
        _fileNameArray[k] = const_cast<char*>(file);
        progress.setValue((k + 1) * 100 / n);
    }
    progress.endDialog();
    return true;
}

void CQLTStitch::terminate()
{
    if (!_initialized)
        return;
    QLPROC_Terminate();
    _initialized = false;
    _mergeCancelled = false;
    _isOverRange = false;
    _mergedImg.mergeCntMax = 0;
    _mergedImg.mergeCntNow = 0;
    // The engine has freed its panorama and placement quads: no record may point at them.
    for (qlt_SMergedImg* merged : {&_mergedImg, &_lastMergedImg}) {
        merged->dibH = 0;
        merged->secImgPlacePtPP = nullptr;
        merged->mergeCnt = 0;
        merged->mergeCntNow = 0;
    }
}

void CQLTStitch::discardStitch()
{
    // The model's records point into the engine's state: they go first.
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent(); model && model->isStitched())
        model->clearStitchData();
    _jointToCorrect = false;
    terminate();
}

bool CQLTStitch::takeNextRefusedJoint()
{
    if (!_initialized)
        return false;
    const std::optional<stitchkit::RefusedPair> pair = stitchkit::FindRefusedPair();
    if (!pair) {
        _jointToCorrect = false;
        _refusedJoint = QPoint(0, 0);
        return false;
    }
    _refusedJoint = QPoint(pair->first, pair->second);
    return true;
}

// ---- Engine calls inside the progress dialog -------------------------------------------------

CQLTProgressCtrl* CQLTStitch::beginProgress(const char* text1Key)
{
    auto* progress = new CQLTProgressCtrl;
    SetUpProgress(*progress, text1Key);
    _progressCtrl = progress;
    return progress;
}

void CQLTStitch::endProgress()
{
    if (!_progressCtrl)
        return;
    _progressCtrl->endDialog();
    delete _progressCtrl;
    _progressCtrl = nullptr;
}

bool CQLTStitch::progressRule(unsigned short percent)
{
    percent = (unsigned short)(unsigned(percent) * _engineShare / 100);
    if (!_progressCtrl || percent <= _progressCtrl->getValue())
        return true;
    _progressCtrl->setValue(percent);
    return _progressCtrl->doDialog() != CQLTProgressCtrl::kCancelResponse;
}

QString CQLTStitch::refusalText(const stitchkit::RefusedPair& pair) const
{
    using stitchkit::Refusal;
    switch (pair.cause) {
    case Refusal::ReverseOrder:
        return platform::FormatString(Localized("#StitchJointReversed0And1"), {pair.first, pair.second});
    case Refusal::SamePicture:
        return platform::FormatString(Localized("#StitchJointSamePicture0And1"), {pair.first, pair.second});
    case Refusal::RingOpen:
        return platform::FormatString(Localized("#StitchRingOpen0And1Turn2Focal3"),
                                      {pair.first, pair.second, int(std::lround(pair.ringTurn)), focalUsedText()});
    case Refusal::NoOverlap:
        break;
    }
    return platform::FormatString(Localized("#StitchJointRefused0And1"), {pair.first, pair.second});
}

void CQLTStitch::displayUnfittedJoints()
{
    const std::vector<stitchkit::UnfittedJoint> joints = stitchkit::FindUnfittedJoints();
    if (joints.empty())
        return;
    // The warning stands alone: no finished progress is left behind it.
    if (_progressCtrl)
        _progressCtrl->hide();
    QStringList lines;
    for (const stitchkit::UnfittedJoint& joint : joints)
        lines << platform::FormatString(Localized("#StitchJointNotFitted0And1Apart2Focal3"),
                                        {joint.first, joint.second, QString::number(joint.apart, 'f', 1),
                                         focalUsedText()});
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Warning;
    request.message = Localized("#StitchJointsNotFitted");
    request.informative = lines.join("\n");
    request.defaultButton = Localized("#AlertOKButtons_OK");
    platform::AlertService::shared().runAlert(request);
}

CQLTStitch::RefusalAnswer CQLTStitch::displayRefusedJoint()
{
    _refusedJoint = QPoint(0, 0);
    // The engine refuses a merge whose neighbours do not overlap and names the pair; it
    // must be asked before the stitch is ended.
    std::optional<stitchkit::RefusedPair> pair = stitchkit::FindRefusedPair();
    if (!pair)
        return RefusalAnswer::NoJoint;
    _refusedJoint = QPoint(pair->first, pair->second);
    if (pair->cause == stitchkit::Refusal::NoOverlap) {
        stitchkit::StitchPhotos photos;
        photos.files.assign(_fileNameArray, _fileNameArray + _imageCount);
        photos.dibs.assign(_imgToMerge, _imgToMerge + _imageCount);
        photos.columns = (unsigned long)std::max(1, _mergedImg.horNoOfImg);
        photos.shootingMode = _shootingMode;
        photos.focal35mm = _focalLength;
        // Trying the pair swapped is a stitch of its own, which ends this one: it is let go of
        // first, so that nothing points into it.
        terminate();
        pair->cause = stitchkit::ExplainNoOverlap(*pair, photos);
    }
    // Photos in reverse order or one picture twice want a change in the arrangement, not a
    // joint corrected by hand.
    const bool correctable = pair->cause == stitchkit::Refusal::NoOverlap || pair->cause == stitchkit::Refusal::RingOpen;
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Critical;
    request.message = Localized("#ErrorMsg_30006");
    request.informative = refusalText(*pair);
    request.defaultButton = Localized("#AlertOKButtons_OK");
    if (correctable)
        request.alternateButton = Localized("#StitchCorrectJointButton");
    const int answer = platform::AlertService::shared().runAlert(request);
    return correctable && answer == platform::kAlertAlternateReturn ? RefusalAnswer::CorrectByHand
                                                                     : RefusalAnswer::Accept;
}

bool CQLTStitch::keepRefusedJointsAndRestart()
{
    // A stitch ended to try the pair swapped starts again from its first photo, with the same
    // inputs.
    if (!_initialized) {
        _mergedImg.mergeCntMax = int16_t(_mergeDir == QLDEF_360 ? _imageCount : _imageCount - 1);
        _mergedImg.mergeCntNow = 0;
        if (QLPROC_Initialize(uint16_t(_mergeDir), (unsigned long)_mergedImg.horNoOfImg,
                              (unsigned long)_mergedImg.verNoOfImg, _fileNameArray, _imgToMerge,
                              uint16_t(_shootingMode), uint16_t(_mergedImg.mapping), _focalLength) != QLPROC_OK)
            return false;
        _initialized = true;
    }
    return QLPROC_KeepRefusedJoints(1) == QLPROC_OK;
}

void CQLTStitch::mergePreview()
{
    beginProgress("#Merging");
    _mergeCancelled = false;
    _jointToCorrect = false;
    _merging = true;
    if (_progressCtrl->doDialog() == CQLTProgressCtrl::kCancelResponse) {
        _mergeCancelled = true;
    } else {
        bool refusalShown = false;
        try {
            _progressCtrl->setText2(
                platform::FormatString(Localized("#ImagesRemainingToMerge0"), {_imageCount - 1}));
            int code = QLPROC_MergePreview(hook_callback_MergePreview);
            if (code == QLPROC_ERR_ARGUMENT) {
                // The alert stands alone: no finished progress is left behind it.
                _progressCtrl->hide();
                const RefusalAnswer answer = displayRefusedJoint();
                refusalShown = answer != RefusalAnswer::NoJoint;
                // Kept, every refused pair is placed by the arrangement; the user corrects
                // the named one in the joint dialog.
                if (answer == RefusalAnswer::CorrectByHand && keepRefusedJointsAndRestart()) {
                    _jointToCorrect = true;
                    refusalShown = false;
                    _progressCtrl->show();
                    code = QLPROC_MergePreview(hook_callback_MergePreview);
                }
            }
            throw_if_error(uint32_t(code));
            // The merge is done: the engine's joint report is asked before anything ends it.
            displayUnfittedJoints();
        } catch (const CQLTStitchException& error) {
            const int code = AlertCodeOf(error);
            // A cancel keeps the engine state so that the next Start resumes the merge.
            _mergeCancelled = code == kCancelAlertCode;
            if (!refusalShown && !_mergeCancelled) {
                _progressCtrl->hide();
                // A ring whose joins each fit but not all together was stitched at the wrong
                // focal length far more often than a work file failed.
                if (_mergeDir == QLDEF_360 && code == kGeometryAlertCode)
                    displayRingDoesNotFit();
                else if (hasAlertFor(code))
                    displayStitchAlert(code);
                else
                    displayMergeStopped();
            }
            _jointToCorrect = false;
            // A refused or failed merge leaves no panorama behind: its engine state is gone,
            // and a Start must begin with the photos alone.
            if (!_mergeCancelled)
                discardStitch();
        } catch (...) {
            _progressCtrl->hide();
            displayMergeStopped();
            _jointToCorrect = false;
            discardStitch();
        }
    }
    _merging = false;
    setup_save_image_size();
    endProgress();
}

bool CQLTStitch::callback_MergePreview(unsigned short percent, unsigned long dib, unsigned short joins,
                                       tagPOINT** quads, tagRECT crop, unsigned short leftCut,
                                       unsigned short rightCut, unsigned long width, unsigned long height)
{
    _mergedImg.dibH = dib;
    _mergedImg.mergeCnt = int16_t(joins);
    _mergedImg.secImgPlacePtPP = quads;
    setup_MergedImg(_mergedImg, crop, leftCut, rightCut, width, height);
    _mergedImg.mergeCntNow = int16_t(getBig(joins, _mergedImg.mergeCntNow));
    setup_std_crop();
    _curCropOrgRect = _mergedImg.orgDefaultCropRect;

    const bool goOn = progressRule(percent);
    if (dib == 0)
        return goOn;
    if (_progressCtrl) {
        // A full circle reports one join more than the photographs less one: the count stops at 0.
        const int remaining = std::max(0, _imageCount - 1 - int(joins));
        _progressCtrl->setText2(platform::FormatString(Localized("#ImagesRemainingToMerge0"), {remaining}));
    }
    _lastMergedImg = _mergedImg;
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
        model->addStitchImage(_mergedImg);
    return goOn;
}

bool CQLTStitch::callback_MergeOriginal(unsigned short percent)
{
    return progressRule(percent);
}

// What a re-render hands back: the panorama, its placement quads, crop, cuts and full size.
struct CQLTStitch::RenderOutputs {
    unsigned long dib = 0;
    tagPOINT** quads = nullptr;
    tagRECT crop{};
    unsigned short leftCut = 0, rightCut = 0;
    unsigned long width = 0, height = 0;
};

void CQLTStitch::setup_after_render(const RenderOutputs& out)
{
    _mergedImg.dibH = out.dib;
    _mergedImg.secImgPlacePtPP = out.quads;
    setup_MergedImg(_mergedImg, out.crop, out.leftCut, out.rightCut, out.width, out.height);
    setup_std_crop();
    _curCropOrgRect = _mergedImg.orgDefaultCropRect;
    setup_save_image_size();
}

bool CQLTStitch::changeMapping(int displayFormat)
{
    const int mapping = displayFormat == 0 ? thinkMapping(_mergeDir, _shootingMode) : int(QLDEF_MAP_PLANE);
    beginProgress("#Applying");
    if (_progressCtrl->doDialog() == CQLTProgressCtrl::kCancelResponse) {
        endProgress();
        return false;
    }
    bool result = false;
    signed char overRange = 0;
    try {
        RenderOutputs out;
        throw_if_error(uint32_t(QLPROC_ChangeMapping(uint16_t(mapping), hook_callback, &out.dib, &out.quads, &out.crop,
                                                     &out.leftCut, &out.rightCut, &overRange, &out.width,
                                                     &out.height)));
        _mergedImg.mapping = mapping;
        setup_after_render(out);
        _lastMergedImg = _mergedImg;
        if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
            model->addStitchImage(_mergedImg);
        result = true;
    } catch (const CQLTStitchException& error) {
        displayStitchAlert(AlertCodeOf(error));
    } catch (...) {
        displayStitchAlert(0);
    }
    endProgress();
    if (displayFormat == 1 && result && overRange) {
        platform::AlertRequest request;
        request.style = platform::AlertStyle::Critical;
        request.message = Localized("#WarningMsg_20007");
        request.defaultButton = Localized("#AlertOKButtons_OK");
        platform::AlertService::shared().runAlert(request);
    }
    return result;
}

bool CQLTStitch::modify_joint(const qlt_SJointInfo& joint, int jointKind, const QList<QByteArray>& points)
{
    tagTWO_POINTS_PACK pack{0, 0};
    try {
        pack = build_two_points_pack(points);
    } catch (const CQLTStitchException& error) {
        displayStitchAlert(AlertCodeOf(error));
        return false;
    }
    beginProgress("#MergingOriginals");
    if (_progressCtrl->doDialog() == CQLTProgressCtrl::kCancelResponse) {
        destroy_two_points_pack(pack);
        endProgress();
        return false;
    }
    bool result = false;
    try {
        RenderOutputs out;
        const int code = QLPROC_ModifyJoint(uint16_t(joint.firstIndex - 1), uint16_t(joint.secondIndex - 1),
                                            uint16_t(jointKind), pack, hook_callback, &out.dib, &out.quads,
                                            &out.crop, &out.leftCut, &out.rightCut, &out.width, &out.height);
        if (code == QLPROC_OK) {
            setup_MergedImg(_mergedImg, out.crop, out.leftCut, out.rightCut, out.width, out.height);
            setup_std_crop();
            qlt_SMergedImg copy = _mergedImg;
            _curCropOrgRect = _mergedImg.orgDefaultCropRect;
            setup_save_image_size();
            copy.dibH = out.dib;
            copy.secImgPlacePtPP = out.quads;
            copy.mergeCnt = int16_t(joint.stitchCount);
            _lastMergedImg = copy;
            if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
                model->modifyStitchImage(copy);
            result = true;
        }
        destroy_two_points_pack(pack);
        throw_if_error(uint32_t(code));
    } catch (const CQLTStitchException& error) {
        destroy_two_points_pack(pack);
        const int code = AlertCodeOf(error);
        if (code == kRotationAlertCode)
            platform::RunErrorAlert("#ErrorMsg_10016");
        else
            displayStitchAlert(code);
        result = false;
    } catch (...) {
        destroy_two_points_pack(pack);
        result = false;
    }
    endProgress();
    return result;
}

// ---- The full-size result --------------------------------------------------------------------

bool CQLTStitch::getFinalImageFile(QString& path, float& angle, bool wholeWidth)
{
    tagRECT rect{};
    think_crop_rect(rect, wholeWidth);
    path = finalFilePath();
    bool result = true;
    // The file exists only after a render that completed; it is reused only for the area and
    // size it was rendered from (a full-circle movie asks for the whole width, a still the crop).
    const bool sameArea = rect.left == _finalImageMidCropRect.left && rect.top == _finalImageMidCropRect.top &&
                          rect.right == _finalImageMidCropRect.right &&
                          rect.bottom == _finalImageMidCropRect.bottom && _finalImageOrgSize == _saveImageOrgSize;
    if (!sameArea || !QFile::exists(path)) {
        deleteStitchFile();
        _finalImageMidCropRect = rect;
        _finalImageOrgSize = _saveImageOrgSize;
        result = merge_original_file(path, rect, _saveImageOrgSize, _finalImageHoriAngle);
    }
    angle = _finalImageHoriAngle;
    return result;
}

bool CQLTStitch::merge_original_file(const QString& path, tagRECT middleRect, QSizeF outputSize, float& angle)
{
    const int w = int(outputSize.width());
    const int h = int(outputSize.height());
    if (w > 0)
        middleRect.bottom = middleRect.top + (middleRect.right - middleRect.left) * h / w;

    beginProgress("#MergingOriginals");
    if (_progressCtrl->doDialog() == CQLTProgressCtrl::kCancelResponse) {
        endProgress();
        return false;
    }
    // The engine writes beside the result under another name; only a render that completed
    // takes the result's name, so a cancelled or failed one never passes for the render.
    const QString rendering = path + QStringLiteral(".rendering");
    QFile::remove(rendering);
    bool result = false;
    // The render's BMP file: 24-bit rows padded to four bytes behind a 54-byte header.
    _bytesToWrite = 54 + qint64((w * 3 + 3) / 4 * 4) * std::max(0, h);
    try {
        QFile placeholder(rendering);
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw_if_error(QLPROC_ERR_WRITE);
        placeholder.close();
        QByteArray nativePath = QFile::encodeName(rendering);
        // The engine counts to 100 when its render pass ends and then writes the panorama to
        // its file; the bar keeps its last tenth for the writing and the renaming.
        _engineShare = 90;
        const int code = QLPROC_MergeOriginalFile(hook_callback, middleRect, uint16_t(_mergedImg.mapping),
                                                  tagSIZE{w, h}, nativePath.data(), &angle);
        _engineShare = 100;
        throw_if_error(uint32_t(code));
        QFile::remove(path);
        if (!QFile::rename(rendering, path))
            throw_if_error(QLPROC_ERR_WRITE);
        progressRule(100);
        result = true;
    } catch (const CQLTStitchException& error) {
        displayStitchAlert(AlertCodeOf(error));
    } catch (...) {
        displayStitchAlert(0);
    }
    if (!result) {
        QFile::remove(rendering);
        deleteStitchFile();
    }
    endProgress();
    return result;
}

bool CQLTStitch::isWidthLongerThanHeightOfFinalImage() const
{
    return _lastMergedImg.orgCutBounds.width > _lastMergedImg.orgCutBounds.height;
}
