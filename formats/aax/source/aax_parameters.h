#pragma once
// The data-model side of one instance: it owns the engine (through the render), the editor and the task
// manager, builds the host's parameters, answers the state-chunk calls and the host's notifications.

#include <memory>

#include "core/task_manager.h"
#include "formats/aax/source/aax_monolithic_parameters.h"
#include "formats/aax/source/aax_render.h"

namespace moxa {

class Plug_editor;

class Aax_parameters : public AAX_CMonolithicParameters {
public:
    /// [main thread] Throws std::system_error when a thread of the task manager cannot start.
    Aax_parameters();
    ~Aax_parameters() override;

    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size) override;
    AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* is_equal) override;
    /// [audio thread]
    void RenderAudio(AAX_SInstrumentRenderInfo* info, std::int32_t channel_count,
                     const TParamValPair* const* pairs, std::int32_t pair_count) override;

    /// The kit parameter of a product parameter id; null when there is none.
    AAX_IParameter* parameter_at(std::uint32_t id) const;
    /// [main thread] Fills the chunk parser with the present state.
    void build_chunk();
    /// [main thread] Sets one parameter from the float the chunk parser holds under the identifier.
    void restore_param_value(AAX_IParameter& parameter, const char* identifier);

    Plug_editor& editor() { return *_editor; }
    Task_manager& tasks() { return _tasks; }
    Aax_render& render() { return _render; }

protected:
    /// The host's parameters, the engine prepared at the host's rate and the latency reported. Without a
    /// usable rate it answers AAX_ERROR_INVALID_ARGUMENT and the render renders nothing; when memory runs
    /// out, AAX_ERROR_NULL_OBJECT. Either way no latency is reported.
    AAX_Result EffectInit() override;

private:
    /// build_chunk for a host call, which no exception may leave: false when it failed.
    bool _try_build_chunk();

    // Destroyed in reverse: the task manager's threads are joined before the editor and the engine go.
    Aax_render _render;
    std::unique_ptr<Plug_editor> _editor;
    Task_manager _tasks;
};

} // namespace moxa
