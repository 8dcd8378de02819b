#pragma once

namespace bramble::resources
{

/** The compiled-in resource called name ("tk_ks_l4_r3_ogg"), or null with dataSizeInBytes set
    to 0 when there is none (also for a null name). The data lives as long as the program.
    Any thread. */
const char* getNamedResource (const char* name, int& dataSizeInBytes) noexcept;

/** Number of compiled-in resources. Any thread. */
int getNumResources() noexcept;

/** Name of the resource at index (in name order), or null when index is out of range. Any
    thread. */
const char* getResourceName (int index) noexcept;

} // namespace bramble::resources
