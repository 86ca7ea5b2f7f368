// The pairs of the merge steps to come, searched at once. A step's own search leaves most
// of the engine's threads idle (its template searches are few and small), while the
// searches of different pairs do not depend on one another: each reads its two reduced
// images and nothing a merge step writes. So do a pair's placement and its second look,
// which start from the matches the search gives and would otherwise hold up its step.
#include <algorithm>
#include <new>

#include "manager/CStitchManager.h"
#include "threads/LinePool.h"
#include "records/CParamBox.h"
#include "registration/CMergeTwo.h"
#include "registration/PairSearch.h"

std::vector<CStitchManager::StepPair> CStitchManager::PairsOfStep(int step) const
{
    const long c = long(m_dwHorNoOfImg);
    if (step < 0 || step >= Count() || c <= 0)
        return {};
    if (step == 0)
        return {{RecordAt(c - 1, 0), RecordAt(0, 0), 0}};
    const long i = step - 1;
    const long r = i / c;
    const long j = i % c;
    if (j == c - 1)
        return {{RecordAt(0, r), RecordAt(0, r + 1), 1}};
    if (r == 0)
        return {{RecordAt(j, 0), RecordAt(j + 1, 0), 0}};
    return {{RecordAt(j, r), RecordAt(j + 1, r), 0}, {RecordAt(j + 1, r - 1), RecordAt(j + 1, r), 1}};
}

void CStitchManager::SetUpRegistrar(CMergeTwo& registrar, CParamBox** pair,
                                    unsigned short pairDir) const
{
    registrar.Initialize(pair, pairDir, &m_dbFocalLength, m_wShootingMode, m_wMapping, m_sizeOrg,
                         m_sizeMid);
}

namespace {

// Pairs searched in one round, per thread: enough that the threads' shares even out
// (pairs differ in cost), few enough that a step whose inputs change, or that fails,
// leaves little work wasted.
constexpr int kPairsAheadPerThread = 4;

struct AheadJob {
    CParamBox* pair[2];
    unsigned short pairDir;
    std::unique_ptr<PairSearchOutcome> outcome;
};

}  // namespace

void CStitchManager::SearchAhead(int step)
{
    const int threads = platform::LinePool::ThreadCount();
    if (threads <= 1)
        return;
    CMergeTwo probe(m_wMergeDir, 0.0);
    std::vector<AheadJob> jobs;
    for (int s = step; s < Count() && int(jobs.size()) < kPairsAheadPerThread * threads; ++s) {
        for (const StepPair& p : PairsOfStep(s)) {
            if (!p.first || !p.second)
                continue;
            AheadJob job{{p.first, p.second}, p.pairDir, nullptr};
            SetUpRegistrar(probe, job.pair, p.pairDir);
            if (FindSearchAhead(probe.SearchInputs()) == m_searchesAhead.end())
                jobs.push_back(std::move(job));
        }
        // This step's pairs searched already need no new round.
        if (s == step && jobs.empty())
            return;
    }
    platform::LinePool::Shared().DrawAll([&](int i) {
        AheadJob& job = jobs[size_t(i)];
        // A search that runs out of memory here is made again by its step, which
        // reports the shortage as a step does.
        try {
            // Set up as the step's own registrar is, since the second look taken with
            // the search starts from the geometry the step's fit arrives at.
            CMergeTwo registrar(m_wMergeDir, MergeMaxRoll());
            SetUpRegistrar(registrar, job.pair, job.pairDir);
            auto outcome = std::make_unique<PairSearchOutcome>();
            registrar.SearchAhead(outcome.get());
            job.outcome = std::move(outcome);
        } catch (const std::bad_alloc&) {
        }
    }, int(jobs.size()), 1);
    for (AheadJob& job : jobs)
        if (job.outcome)
            m_searchesAhead.push_back(std::move(job.outcome));
}

CStitchManager::SearchesAhead::iterator CStitchManager::FindSearchAhead(const PairSearchInputs& inputs)
{
    return std::find_if(m_searchesAhead.begin(), m_searchesAhead.end(),
                        [&](const auto& outcome) { return outcome->inputs == inputs; });
}

std::unique_ptr<PairSearchOutcome> CStitchManager::TakeSearchAhead(const PairSearchInputs& inputs)
{
    const auto k = FindSearchAhead(inputs);
    if (k == m_searchesAhead.end())
        return nullptr;
    std::unique_ptr<PairSearchOutcome> taken = std::move(*k);
    m_searchesAhead.erase(k);
    return taken;
}
