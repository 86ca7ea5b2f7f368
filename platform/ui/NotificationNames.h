// The names the user-interface components talk by, and the keys of their user info.
#pragma once

namespace platform::notify {

// The hub compares names exactly, case included, and a post that matches no registration does
// nothing and reports nothing. Posters and observers should therefore share these constants
// instead of repeating the text.
inline constexpr char kShowGuidance[] = "showGuidance";
inline constexpr char kUpdateImageList[] = "updateImageList";
inline constexpr char kUpdateStitchList[] = "updateStitchList";
inline constexpr char kDraggingStart[] = "draggingStart";
inline constexpr char kUpdateMergeDir[] = "updateMergeDir";
inline constexpr char kUnSelectAllItems[] = "unSelectAllItems";
inline constexpr char kSetSaveImage[] = "setSaveImage";
inline constexpr char kUpdateStatus[] = "updateStatus";
inline constexpr char kOpenDocuments[] = "openDocuments";
inline constexpr char kOpenDocumentQTVR[] = "openDocumentQTVR";
inline constexpr char kOpenDocumentsIB[] = "openDocumentsIB";
inline constexpr char kShowModifyDialog[] = "showModifyDialog";
inline constexpr char kBeforePhaseChange[] = "beforePhaseChange";
inline constexpr char kStopTracking[] = "stopTracking";
inline constexpr char kStartTracking[] = "startTracking";
// Spelled with underscores, unlike the names above, so the text can't be inferred from the
// constant.
inline constexpr char kCheckCanModify[] = "check_can_modify";

// User-info keys.
inline constexpr char kFileNames[] = "fileNames";
// QVariantMap keys are case-sensitive too: looking up "relocate" would yield an invalid QVariant,
// not an error.
inline constexpr char kRelocate[] = "RELOCATE";
inline constexpr char kEvent[] = "EVENT";
inline constexpr char kStitchInfo[] = "StitchInfo";

}  // namespace platform::notify
