#pragma once

// The generated table behind BrambleResources.h; only the lookup and the generated source
// include this.

extern "C" const char bramble_resource_blob[];

namespace bramble::resources::detail
{

struct ResourceEntry
{
    const char* name;
    unsigned int offset;
    unsigned int size;
};

/** Sorted by name (byte order). */
extern const ResourceEntry kEntries[];
extern const int kNumEntries;

} // namespace bramble::resources::detail
