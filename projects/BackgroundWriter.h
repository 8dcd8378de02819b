#pragma once

#include "projects/BackgroundJob.h"
#include "projects/ProjectSave.h"

namespace bramble
{

/** Runs one project write at a time on a thread of its own and hands its result back to the
    message thread (see BackgroundJob). Every member is called on the message thread.
*/
using BackgroundWriter = BackgroundJob<ProjectPersistence::SaveResult>;

} // namespace bramble
