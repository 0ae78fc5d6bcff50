#pragma once
// Flush-to-zero and denormals-are-zero for the lifetime of a scope, then the caller's mode again.

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace hrvn {

class Denormals_off {
public:
#if defined(__SSE__) || defined(_M_X64)
    static constexpr unsigned flush_bits = 0x8040; // FTZ and DAZ
    Denormals_off() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | flush_bits);
    }
    ~Denormals_off() {
        _mm_setcsr(saved_);
    }
#else
    Denormals_off() = default;
#endif
    Denormals_off(const Denormals_off&) = delete;
    Denormals_off& operator=(const Denormals_off&) = delete;

private:
#if defined(__SSE__) || defined(_M_X64)
    unsigned saved_;
#endif
};

} // namespace hrvn
