#include "projects/ZipImportJob.h"

#include <juce_events/juce_events.h>

namespace bramble
{

ZipImportJob::ZipImportJob()
    : control (std::make_unique<ProjectPersistence::ImportControl>()), self (std::make_shared<ZipImportJob*> (this))
{
}

ZipImportJob::~ZipImportJob()
{
    self.reset();
    cancel();

    if (thread.joinable())
        thread.join();
}

bool ZipImportJob::start (Job job, Done done)
{
    if (isBusy() || job == nullptr)
        return false;

    control->cancelled.store (false);
    control->bytesDone.store (0);
    control->bytesTotal.store (0);
    onDone = std::move (done);

    thread = std::thread ([this, job = std::move (job), weak = std::weak_ptr<ZipImportJob*> (self)] {
        // Only this thread writes result until the join in finish.
        result = job (*control);

        juce::MessageManager::callAsync ([weak] {
            if (const auto importer = weak.lock())
                (*importer)->finish();
        });
    });

    return true;
}

void ZipImportJob::finish()
{
    if (! thread.joinable())
        return;

    thread.join();

    if (const auto done = std::exchange (onDone, nullptr))
        done (ImportResult (result));
}

void ZipImportJob::cancel() noexcept
{
    control->cancelled.store (true);
}

} // namespace bramble
