// The values of the options dialog: the preview size chosen, and the one the running
// application uses (read once, when the dialog's controller was made).
#pragma once

class COptionDialogModel {
public:
    static COptionDialogModel* sharedOptionDialogModel();
    static void releaseShared();

    int middleSize() const { return _middleSize; }
    void setMiddleSize(int size) { _middleSize = size; }
    int initialMiddleSize() const { return _initialMiddleSize; }
    void setInitialMiddleSize(int size) { _initialMiddleSize = size; }

private:
    int _middleSize = 400;
    int _initialMiddleSize = 400;
};
