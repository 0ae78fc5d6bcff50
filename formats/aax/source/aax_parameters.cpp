/*
 * Connects one plug-in instance to the host: it sets up parameters and engine, forwards
 * notifications and audio to the render, and saves, restores and compares state as a single chunk.
 * The chunk calls share one parser, whose contents each of them replaces before reading. Saving
 * takes two calls: GetChunkSize builds the chunk and remembers its size, then GetChunk builds it
 * again and insists on the same size. Exceptions derived from std::exception become result codes
 * in the chunk calls.
 */
#include "formats/aax/source/aax_parameters.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "formats/aax/kit/aax_result.h"
#include "formats/aax/source/aax_host_params.h"
#include "formats/aax/source/aax_param_id.h"
#include "formats/aax/source/aax_state_chunk.h"
#include "ui/editor/plug_editor.h"

namespace moxa {

// The editor is created in the body because it needs the task manager's actor, and _tasks is
// declared after _editor and so constructed later.
Aax_parameters::Aax_parameters() {
    _editor = std::make_unique<Plug_editor>(_tasks.actor());
}

// Defaulted here, where Plug_editor is a complete type, as the unique_ptr needs to delete it.
Aax_parameters::~Aax_parameters() = default;

AAX_Result Aax_parameters::EffectInit() {
    return AAX_answer_without_exception([this] {
        add_host_parameters(*this);
        // Stays 0 when there is no controller, and prepare then decides whether to accept it.
        float rate = 0;
        if (AAX_IController* controller = Controller())
            controller->GetSampleRate(&rate);
        // The engine has to be prepared before its latency is read and reported.
        if (!_render.prepare(rate))
            return AAX_ERROR_INVALID_ARGUMENT;
        if (AAX_IController* controller = Controller())
            controller->SetSignalLatency(_render.latency());
        return AAX_SUCCESS;
    });
}

AAX_Result Aax_parameters::NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size) {
    _render.notification(type, data, size);
    return AAX_SUCCESS;
}

void Aax_parameters::RenderAudio(AAX_SInstrumentRenderInfo* info, std::int32_t channel_count,
                                 const TParamValPair* const* pairs, std::int32_t pair_count) {
    _render.render(info, channel_count, pairs, pair_count);
}

AAX_IParameter* Aax_parameters::parameter_at(std::uint32_t id) const {
    return mParameterManager.GetParameterByID(aax_param_id(id).c_str());
}

void Aax_parameters::build_chunk() {
    build_state_chunk(mChunkParser, mParameterManager, _editor->edit_model(), _render.requested_bypass());
}

bool Aax_parameters::_try_build_chunk() {
    try {
        build_chunk();
        return true;
    } catch (const std::exception&) {
        return false; // a state that could not be gathered offers no chunk
    }
}

void Aax_parameters::restore_param_value(AAX_IParameter& parameter, const char* identifier) {
    // The qualifier is needed because the member function of the same name hides the free one.
    moxa::restore_param_value(mChunkParser, parameter, identifier);
}

AAX_Result Aax_parameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const {
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    *id = index == 0 ? cAax_chunk_id : 0;
    return index == 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_CHUNK_INDEX;
}

AAX_Result Aax_parameters::GetChunkSize(AAX_CTypeID id, std::uint32_t* size) {
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    *size = 0;
    if (id != cAax_chunk_id)
        return AAX_ERROR_INVALID_CHUNK_ID;
    if (!_try_build_chunk())
        return AAX_ERROR_NULL_OBJECT;
    // Kept for GetChunk, which compares its own build with this size.
    mChunkSize = static_cast<std::uint32_t>(mChunkParser.GetChunkDataSize());
    *size = mChunkSize;
    return AAX_SUCCESS;
}

AAX_Result Aax_parameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) {
    if (id != cAax_chunk_id)
        return AAX_ERROR_INVALID_CHUNK_ID;
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    if (!_try_build_chunk())
        return AAX_ERROR_NULL_OBJECT;
    // The state may have changed since the host asked for the size and reserved its memory. A
    // chunk of another length is refused instead of being written into a block sized for the
    // earlier one.
    if (mChunkSize == 0 || static_cast<std::uint32_t>(mChunkParser.GetChunkDataSize()) != mChunkSize)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    chunk->fVersion = mChunkParser.GetChunkVersion();
    // Cleared first and copied one byte short, so the name always ends in a zero and no old bytes
    // remain after it.
    std::memset(chunk->fName, 0, sizeof chunk->fName);
    std::strncpy(chunk->fName, cAax_chunk_name, sizeof chunk->fName - 1);
    return mChunkParser.WriteToChunk(chunk);
}

AAX_Result Aax_parameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
    if (id != cAax_chunk_id)
        return AAX_ERROR_INVALID_CHUNK_ID;
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    try {
        mChunkParser.LoadChunk(chunk);
        Chunk_restore restored = restore_state_chunk(mChunkParser, mParameterManager);
        if (restored.result != AAX_SUCCESS)
            return restored.result;
        // Reached only after a successful restore, so a refused chunk changes neither the editor's
        // model nor the bypass request. A chunk without a bypass value leaves the present request
        // alone.
        _editor->set_edit_model(restored.model);
        if (restored.bypass)
            _render.request_bypass(*restored.bypass);
        return AAX_SUCCESS;
    } catch (const std::exception&) {
        return AAX_ERROR_MALFORMED_CHUNK;
    }
}

AAX_Result Aax_parameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* is_equal) {
    if (!is_equal)
        return AAX_ERROR_NULL_OBJECT;
    // Another plug-in's chunk (or none) says nothing about this state.
    if (!chunk || chunk->fChunkID != cAax_chunk_id) {
        *is_equal = true;
        return AAX_SUCCESS;
    }
    *is_equal = false;
    try {
        // This overwrites the shared parser, which does no harm to a later GetChunk because that
        // call rebuilds the contents first.
        mChunkParser.LoadChunk(chunk);
        *is_equal = state_chunk_equals(mChunkParser, mParameterManager);
    } catch (const std::exception&) {
        // A chunk that cannot be read does not match the state.
    }
    return AAX_SUCCESS;
}

} // namespace moxa
