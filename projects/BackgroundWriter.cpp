#include "projects/BackgroundWriter.h"

#include <juce_events/juce_events.h>

namespace bramble
{

BackgroundWriter::BackgroundWriter() : self (std::make_shared<BackgroundWriter*> (this)) {}

BackgroundWriter::~BackgroundWriter()
{
    self.reset();

    if (thread.joinable())
        thread.join();
}

bool BackgroundWriter::start (Job job, Done done)
{
    if (isBusy() || job == nullptr)
        return false;

    onDone = std::move (done);
    thread = std::thread ([this, job = std::move (job), weak = std::weak_ptr<BackgroundWriter*> (self)] {
        // Only this thread writes result until the join in finish.
        result = job();

        juce::MessageManager::callAsync ([weak] {
            if (const auto writer = weak.lock())
                (*writer)->finish();
        });
    });

    return true;
}

void BackgroundWriter::finish()
{
    if (! thread.joinable())
        return;

    thread.join();

    // A copy: the completion may start the next job, whose thread writes result.
    if (const auto done = std::exchange (onDone, nullptr))
        done (ProjectPersistence::SaveResult (result));
}

} // namespace bramble
