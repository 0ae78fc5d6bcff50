#pragma once
// The host's transport, read by the render through the context's transport node. Every getter reports
// whether it could give a value.

#include <cstdint>

#include "formats/aax/kit/aax_types.h"

class AAX_ITransport {
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* active, std::int64_t* start_ticks,
                                              std::int64_t* end_ticks) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(std::int64_t* samples) const = 0;
    virtual AAX_Result GetCurrentTicksPerBeat(std::int64_t* ticks) const = 0;
};

/// A MIDI node of the context; the transport node answers GetTransport.
class AAX_IMIDINode {
public:
    virtual ~AAX_IMIDINode() = default;
    virtual AAX_ITransport* GetTransport() = 0;
};
