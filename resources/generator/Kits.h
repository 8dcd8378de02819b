#pragma once

#include <array>

namespace gen
{

/** One pad of a built-in kit as the program plays it. */
struct KitPad
{
    const char* stem;
    int layers;
    int roundRobins;
    int chokeGroup;
};

struct Kit
{
    const char* name;
    const char* fileName;
    std::array<KitPad, 16> pads;
};

/** The four pad kits, plus the sounds only the drum machine plays, for the listening demo. */
const std::array<Kit, 5>& demoKits();

} // namespace gen
