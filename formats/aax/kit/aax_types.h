#pragma once
// The plain types and codes that the kit, the plug-in and the host share.

#include <cstdint>

using AAX_Result = std::int32_t;
/// A parameter's identifier text; it lives as long as the parameter.
using AAX_CParamID = const char*;
/// A four-character code: the first character is the most significant byte.
using AAX_CTypeID = std::uint32_t;
/// The index of a field in a component's algorithm context.
using AAX_CFieldIndex = std::int32_t;
/// The value of a component property.
using AAX_CPropertyValue = std::int32_t;

/// Results of kit and plug-in operations; the numbers are part of the host interface.
enum AAX_EError : AAX_Result {
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
    AAX_ERROR_MALFORMED_CHUNK = -20026,
    // The kit's own: a description that registers one field index twice or names an unknown field.
    AAX_ERROR_INVALID_FIELD_INDEX = -20090,
    // The kit's own: an argument outside what the operation accepts (a null pointer, a bad index).
    AAX_ERROR_INVALID_ARGUMENT = -20091,
    // The kit's own: a value of another type than the parameter holds.
    AAX_ERROR_WRONG_VALUE_TYPE = -20092,
};

/// How the host shows and steps a parameter.
enum AAX_EParameterType : std::int32_t {
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

/// Who changed a parameter.
enum AAX_EUpdateSource : std::int32_t {
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delegate = 3,
};

/// Channel layouts of a component's audio.
enum AAX_EStemFormat : std::int32_t {
    AAX_eStemFormat_Mono = 1,
    AAX_eStemFormat_Stereo = 0x00010002,
    AAX_eStemFormat_None = static_cast<std::int32_t>(0xFF9C0000u),
};

/// Kinds of MIDI node a component may ask for.
enum AAX_EMIDINodeType : std::int32_t {
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3,
};

/// A size or position in the host's view coordinates.
struct AAX_Point {
    float vert = 0;
    float horz = 0;
};

/// The identifier of the host's master bypass parameter.
inline constexpr AAX_CParamID MasterBypassID = "MasterBypassID";

/// Procedure ids of the two creation functions an effect registers.
inline constexpr std::int32_t kAAX_ProcPtrID_Create_EffectParameters = 0;
inline constexpr std::int32_t kAAX_ProcPtrID_Create_EffectGUI = 1;

/// Host notifications (four-character codes).
inline constexpr AAX_CTypeID AAX_eNotificationEvent_TransportStateChanged = 0x41587473;  // 'AXts'
inline constexpr AAX_CTypeID AAX_eNotificationEvent_DelayCompensationState = 0x41586463; // 'AXdc'
inline constexpr AAX_CTypeID AAX_eNotificationEvent_SignalLatencyChanged = 0x4158736C;   // 'AXsl'

/// The 32-bit number of a four-character code.
constexpr AAX_CTypeID aax_four_cc(const char (&code)[5]) {
    return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[3]));
}
