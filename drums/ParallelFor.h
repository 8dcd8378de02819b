#pragma once

#include <functional>

namespace bramble
{
/** Runs work (i) for every i in 0 .. count - 1, spread over the calling thread and up to one
    helper thread per further core, and returns once all have finished. work must be safe to call
    from several threads at once. The first exception thrown by any call is rethrown here after
    the others have finished. Never call it on the audio thread: it starts threads.
*/
void parallelFor (int count, const std::function<void (int)>& work);

} // namespace bramble
