#pragma once
// What the host offers one effect instance.

#include <cstdint>

#include "formats/aax/kit/aax_types.h"

class AAX_IController {
public:
    virtual ~AAX_IController() = default;
    /// [main thread] The rate the instance runs at, in Hz.
    virtual AAX_Result GetSampleRate(float* rate) const = 0;
    /// [main thread] The instance's processing delay in samples.
    virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
    /// [main thread] Copies size bytes; the host delivers the newest posted packet into the context field
    /// with the audio at which it takes effect.
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) = 0;
};
