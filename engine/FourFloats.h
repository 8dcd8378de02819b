#pragma once

#include <cstring>

namespace bramble
{

//==============================================================================
/** Four floats in one vector register on every target the build knows; where there is none
    the compiler works the lanes one by one. Each lane rounds exactly as the scalar operation.
*/
using FourFloats = float __attribute__ ((vector_size (4 * sizeof (float))));

inline FourFloats loadFour (const float* source) noexcept
{
    FourFloats v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

inline void storeFour (float* destination, FourFloats v) noexcept
{
    std::memcpy (destination, &v, sizeof (v));
}

/** Swaps the rows and columns of a 4 x 4 block: four samples of four channels become four
    channels of four samples, and back.
*/
inline void transpose (FourFloats (&m)[4]) noexcept
{
    const FourFloats ab01 = __builtin_shufflevector (m[0], m[1], 0, 4, 1, 5);
    const FourFloats ab23 = __builtin_shufflevector (m[0], m[1], 2, 6, 3, 7);
    const FourFloats cd01 = __builtin_shufflevector (m[2], m[3], 0, 4, 1, 5);
    const FourFloats cd23 = __builtin_shufflevector (m[2], m[3], 2, 6, 3, 7);
    m[0] = __builtin_shufflevector (ab01, cd01, 0, 1, 4, 5);
    m[1] = __builtin_shufflevector (ab01, cd01, 2, 3, 6, 7);
    m[2] = __builtin_shufflevector (ab23, cd23, 0, 1, 4, 5);
    m[3] = __builtin_shufflevector (ab23, cd23, 2, 3, 6, 7);
}

} // namespace bramble
