/*
 * Creates the dialog's one set of values at the first request and returns that same object
 * afterwards.
 */
#include "CStitchSettingDialogModel.h"

CStitchSettingDialogModel* CStitchSettingDialogModel::sharedStitichSettingDialogModel()
{
    static CStitchSettingDialogModel model;
    return &model;
}
