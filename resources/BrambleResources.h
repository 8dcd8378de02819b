#pragma once

namespace bramble::resources
{
/** The compiled-in resource of that name and its size in bytes, or null (size 0). Any thread. */
const char* getNamedResource (const char* name, int& dataSizeInBytes) noexcept;

int getNumResources() noexcept;

/** The name of resource index, or null out of range. */
const char* getResourceName (int index) noexcept;
} // namespace bramble::resources
