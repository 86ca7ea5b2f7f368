// What the bridge's tests share: alerts recorded instead of shown, an image model, a fresh
// bridge, the scripted engine reset, and photographs that hand the stitch their inputs.
#pragma once

#include "ScriptedEngine.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "ui/AlertService.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <ostream>

inline bool operator==(const tagRECT& a, const tagRECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const tagRECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

class RecordedAlerts : public platform::AlertService {
public:
    int runAlert(const platform::AlertRequest& request) override
    {
        shown.push_back(request);
        if (answers.empty())
            return platform::kAlertDefaultReturn;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QStringList messages() const;
    std::vector<platform::AlertRequest> shown;
    std::deque<int> answers;  // empty: the default button
};

// Photographs of the stitch: a small grey preview DIB of its own shade each, and a file name.
class FakeSource : public CQLTStitchSource {
public:
    explicit FakeSource(int count);
    ~FakeSource() override;
    FakeSource(const FakeSource&) = delete;
    FakeSource& operator=(const FakeSource&) = delete;
    int count() const override { return int(dibs.size()); }
    unsigned long middleImageBMP(int index) override { return dibs[size_t(index)]; }
    const char* fileName(int index) override { return files[size_t(index)].empty() ? nullptr : files[size_t(index)].c_str(); }

    std::vector<unsigned long> dibs;
    std::vector<std::string> files;

private:
    std::vector<unsigned long> owned;
};

class StitchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a stitch of count photographs in the layout, with a 400/2048 coefficient.
    bool start(int mergeDir, int perRow, int rows, int shootingMode = 0, FakeSource* source = nullptr);
    // Clicks the progress dialog's Cancel once the merge has made the given number of joins.
    void cancelAfterJoin(int join);

    RecordedAlerts alerts;
    std::unique_ptr<FakeSource> photos;  // of the last start without a source of its own
    std::unique_ptr<CQLTImageModel> model;
    std::unique_ptr<CQLTStitch> bridge;
};
