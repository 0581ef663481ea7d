// CrtRand: the stand-in for the C run-time's rand(). The ray-step table draws its jitter from
// one process-wide generator that is never seeded, so every run of the program sees the same
// sequence; separate instances exist so tests can replay that sequence from any point.
#pragma once

#include <cstdint>

class CrtRand {
public:
    // The largest number next() returns, the run-time library's RAND_MAX.
    static constexpr int kMax = 32767;

    // The next integer, uniform over 0..kMax.
    int next();

    // The generator that stands for rand() itself: the one the program draws from.
    static CrtRand& process();

private:
    // A linear congruential generator whose upper bits give 15 well-mixed bits per draw.
    std::uint32_t m_state = 1;
};
