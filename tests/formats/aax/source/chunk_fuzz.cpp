// Fuzz target: any bytes as the data of a state chunk go through the parser, the restore and the
// comparison, and the state written afterwards reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/aax/kit/aax_assert.h"
#include "formats/aax/source/aax_state_chunk.h"
#include "tests/formats/aax/source/aax_test_effect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        static const AAX_Host_services services{[](const char*) {}, [](const char*) {}};
        AAX_set_host_services(&services);
        return true;
    }();
    (void)quiet;

    // Exactly as large as the host's record, so that reading past fSize leaves the allocation.
    std::vector<unsigned char> record(AAX_chunk_record_size(size));
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = static_cast<std::int32_t>(size);
    if (size > 0)
        std::memcpy(AAX_chunk_data(chunk), data, size);

    moxa::testing::Fake_controller controller;
    moxa::testing::Test_effect effect;
    effect.Initialize(&controller, nullptr);
    AAX_CChunkDataParser parser;
    parser.LoadChunk(chunk);
    moxa::state_chunk_equals(parser, effect.ParameterManager());
    const moxa::Chunk_restore restored = moxa::restore_state_chunk(parser, effect.ParameterManager());

    // Whatever was restored, the chunk of the present state compares equal to it.
    AAX_CChunkDataParser out;
    moxa::build_state_chunk(out, effect.ParameterManager(), restored.model, restored.bypass.value_or(false));
    std::vector<unsigned char> written(
        AAX_chunk_record_size(static_cast<std::size_t>(out.GetChunkDataSize())));
    auto* again = reinterpret_cast<AAX_SPlugInChunk*>(written.data());
    out.WriteToChunk(again);
    AAX_CChunkDataParser reread;
    reread.LoadChunk(again);
    if (!moxa::state_chunk_equals(reread, effect.ParameterManager()))
        std::abort();
    return 0;
}
