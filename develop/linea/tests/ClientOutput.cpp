/*
 * Wraps a stream in a record whose open, close, read, write, seek and tell callbacks go straight
 * to the stream underneath, while the progress callback keeps each percentage and decides whether
 * to answer kCancelled. DevelopIntoFile puts such a wrapper around a file stream on a temporary
 * path and hands it to the develop callback. The status that comes back decides between committing
 * the temporary file and discarding it.
 */
#include "ClientOutput.h"

#include "files/SiblingTempFile.h"
#include "streams/qlStreams.h"

namespace devtest {

ClientOutput::ClientOutput(qllStream* inner, uint16_t progressMode, int stopAt) : m_inner(inner), m_stopAt(stopAt)
{
    // The callbacks get this address back as their context, so the object must stay where it was
    // built while the record is in use.
    m_record.context = this;
    m_record.reserved2 = 2;
    m_record.progressMode = progressMode;
    m_record.open = [](void* c, uint16_t mode, qllStatus* s) {
        qllStream* i = static_cast<ClientOutput*>(c)->m_inner;
        i->open(i->context, mode, s);
    };
    m_record.close = [](void* c, qllStatus* s) {
        qllStream* i = static_cast<ClientOutput*>(c)->m_inner;
        i->close(i->context, s);
    };
    m_record.read = [](void* c, void* b, uint32_t* n, qllStatus* s) {
        qllStream* i = static_cast<ClientOutput*>(c)->m_inner;
        i->read(i->context, b, n, s);
    };
    m_record.write = [](void* c, const void* b, uint32_t* n, qllStatus* s) {
        qllStream* i = static_cast<ClientOutput*>(c)->m_inner;
        i->write(i->context, b, n, s);
    };
    m_record.seek = [](void* c, uint16_t origin, int32_t offset, qllStatus* s) {
        qllStream* i = static_cast<ClientOutput*>(c)->m_inner;
        i->seek(i->context, origin, offset, s);
    };
    m_record.tell = [](void* c, qllStatus* s) {
        qllStream* i = static_cast<ClientOutput*>(c)->m_inner;
        return i->tell(i->context, s);
    };
    m_record.progress = Progress;
}

void ClientOutput::Progress(void* context, uint16_t percent, qllStatus* status)
{
    auto* self = static_cast<ClientOutput*>(context);
    // Stored before the stop is decided, so with stopAt 40 a report of 40 is itself in the list.
    self->m_reports.push_back(percent);
    *status = self->m_stopAt >= 0 && percent >= self->m_stopAt ? kCancelled : 0;
}

int32_t DevelopIntoFile(const std::string& target, uint16_t progressMode, int stopAt,
                        const std::function<int32_t(qllStream*)>& develop, std::vector<uint16_t>* reports)
{
    platform::SiblingTempFile temp(target);
    if (!temp.ok())
        return -1;
    qllStream* file = qlCreateFileStream(temp.path().c_str(), 0, QLL_PROGRESS_NONE, nullptr);
    if (file == nullptr)
        return -1;
    int32_t status = 0;
    {
        ClientOutput output(file, progressMode, stopAt);
        status = develop(output.get());
        // Copied inside the block, because the list goes away with the wrapper.
        if (reports != nullptr)
            *reports = output.Reports();
    }
    // The stream is let go before the commit renames its file.
    qlDisposeFileStream(file, 0);
    if (status == 0 && !temp.commit())
        return -1;
    if (status != 0)
        temp.discard();
    return status;
}

}  // namespace devtest
