#include "projects/ZipImportJob.h"

namespace bramble
{

ZipImportJob::~ZipImportJob()
{
    // The member job then waits for the import, which gives up within a buffer.
    cancel();
}

bool ZipImportJob::start (Job importJob, Done done)
{
    if (isBusy() || importJob == nullptr)
        return false;

    control.cancelled.store (false);
    control.bytesDone.store (0);
    control.bytesTotal.store (0);

    return job.start ([importJob = std::move (importJob), &c = control] { return importJob (c); }, std::move (done));
}

void ZipImportJob::cancel() noexcept
{
    control.cancelled.store (true);
}

} // namespace bramble
