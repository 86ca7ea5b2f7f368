#include "TempFolder.h"

#include "ExitStatus.h"
#include "files/PrivateTempFolder.h"

namespace qlstitch {

namespace {

const char kPrefix[] = "qlstitch";

// Runs that were killed leave their copies of the photos behind; the next run clears
// them before it adds its own.
const char* RemoveStaleFirst()
{
    platform::PrivateTempFolder::RemoveStale(kPrefix);
    return kPrefix;
}

}  // namespace

TempFolder::TempFolder() : m_folder(std::make_unique<platform::PrivateTempFolder>(RemoveStaleFirst()))
{
    if (!m_folder->ok())
        throw Failure(kExitStitchFailed, m_folder->error());
}

TempFolder::~TempFolder() = default;

const std::string& TempFolder::path() const { return m_folder->path(); }

std::string TempFolder::File(const std::string& name) const { return m_folder->File(name); }

}  // namespace qlstitch
