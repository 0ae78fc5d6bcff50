#pragma once
// The host's record of one stored state chunk: a fixed header followed by the data bytes.

#include <cstddef>
#include <cstdint>

#include "formats/aax/kit/aax_types.h"

/// The data follows the header; the host allocates AAX_chunk_record_size(fSize) bytes.
struct AAX_SPlugInChunk {
    std::int32_t fSize; ///< Bytes of fData.
    std::int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    char fName[32]; ///< Zero-terminated.
    unsigned char fData[1];
};

/// Bytes a host allocates for a chunk of data_size bytes of data.
constexpr std::size_t AAX_chunk_record_size(std::size_t data_size) {
    return offsetof(AAX_SPlugInChunk, fData) + (data_size > 0 ? data_size : 1);
}

/// The first byte of the data; reached through the record's address, so that indexing past the declared
/// one byte stays within the host's allocation.
inline unsigned char* AAX_chunk_data(AAX_SPlugInChunk* chunk) {
    return reinterpret_cast<unsigned char*>(chunk) + offsetof(AAX_SPlugInChunk, fData);
}
inline const unsigned char* AAX_chunk_data(const AAX_SPlugInChunk* chunk) {
    return reinterpret_cast<const unsigned char*>(chunk) + offsetof(AAX_SPlugInChunk, fData);
}
