/*
 * Finds a compiled-in resource by binary search in a table sorted by name and returns a pointer
 * into one shared blob, so nothing is copied; a table out of strcmp order would make the search
 * miss names that are there.
 */
#include "resources/BrambleResources.h"

#include "resources/BrambleResourceTable.h"

#include <cstring>

namespace bramble::resources
{

const char* getNamedResource (const char* name, int& dataSizeInBytes) noexcept
{
    dataSizeInBytes = 0;

    if (name == nullptr)
        return nullptr;

    // With an empty table high starts at -1, so the loop is skipped and the lookup ends in null.
    int low = 0;
    int high = detail::kNumEntries - 1;

    while (low <= high)
    {
        const auto mid = low + (high - low) / 2;
        const auto& entry = detail::kEntries[mid];
        const auto order = std::strcmp (name, entry.name);

        if (order == 0)
        {
            dataSizeInBytes = static_cast<int> (entry.size);
            return bramble_resource_blob + entry.offset;
        }

        if (order < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }

    return nullptr;
}

int getNumResources() noexcept { return detail::kNumEntries; }

const char* getResourceName (int index) noexcept
{
    if (index < 0 || index >= detail::kNumEntries)
        return nullptr;

    return detail::kEntries[index].name;
}

} // namespace bramble::resources
