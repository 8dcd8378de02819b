#include "resources/BrambleResources.h"

// Stands in for the generated resource table until the recordings are compiled in.
namespace bramble::resources
{
const char* getNamedResource (const char*, int& dataSizeInBytes) noexcept
{
    dataSizeInBytes = 0;
    return nullptr;
}

int getNumResources() noexcept
{
    return 0;
}

const char* getResourceName (int) noexcept
{
    return nullptr;
}
} // namespace bramble::resources
