#include "TempFolder.h"

#include "ExitStatus.h"
#include "files/PrivateTempFolder.h"

namespace qlstitch {

TempFolder::TempFolder() : m_folder(std::make_unique<platform::PrivateTempFolder>("qlstitch"))
{
    if (!m_folder->ok())
        throw Failure(kExitStitchFailed, m_folder->error());
}

TempFolder::~TempFolder() = default;

const std::string& TempFolder::path() const { return m_folder->path(); }

std::string TempFolder::File(const std::string& name) const { return m_folder->File(name); }

}  // namespace qlstitch
