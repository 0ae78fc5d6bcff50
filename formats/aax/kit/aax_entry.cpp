/*
 * Describes the plug-in to the host through C functions that share one cached registration.
 * ACFRegisterPlugin fills a collection through GetEffectDescriptions and keeps it only on success.
 * The component and procedure lookups then index into its record through effect_at, so they answer
 * AAX_ERROR_INVALID_ARGUMENT until a registration has succeeded. The pointers handed out lead into
 * that registration, which ACFShutdown frees.
 */
#include "formats/aax/kit/aax_entry.h"

#include <exception>
#include <memory>
#include <string>

#include "formats/aax/kit/aax_collection.h"
#include "formats/aax/kit/aax_ref_counted.h"
#include "formats/aax/kit/aax_result.h"

namespace {

// Null until a description succeeds and again after ACFShutdown. No lock guards it, so callers
// must stay on one thread.
std::unique_ptr<AAX_CCollection> registered;

void report_exception(const char* what) {
    // Building a std::string from a null pointer is undefined, hence the empty text.
    AAX_trace(("AAXRegisterPlugin exception caught: " + std::string(what ? what : "")).c_str());
}

const AAX_Effect_record* effect_at(std::int32_t index) {
    if (!registered || index < 0)
        return nullptr;
    const AAX_Plugin_record& plugin = registered->record();
    return index < plugin.effect_count ? &plugin.effects[index] : nullptr;
}

} // namespace

extern "C" {

AAX_Result ACFStartup(const AAX_Host_services* services) {
    AAX_set_host_services(services);
    return AAX_SUCCESS;
}

AAX_Result ACFRegisterPlugin(const AAX_Plugin_record** plugin) {
    if (!plugin)
        return AAX_ERROR_NULL_OBJECT;
    *plugin = nullptr;
    if (!registered) {
        // Held locally so that a failed description is freed on return and the next attempt starts
        // with an empty collection.
        auto collection = std::make_unique<AAX_CCollection>();
        AAX_Result result = AAX_SUCCESS;
        // Exceptions must not cross the C interface into the host, so each one becomes a result
        // code.
        try {
            result = GetEffectDescriptions(collection.get());
        } catch (const AAX::Exception::ResultError& e) {
            report_exception(e.what());
            result = e.Result();
        } catch (const std::exception& e) {
            report_exception(e.what());
            result = AAX_ERROR_NULL_OBJECT;
        } catch (...) {
            report_exception("unknown");
            result = AAX_ERROR_NULL_OBJECT;
        }
        if (result != AAX_SUCCESS)
            return result;
        registered = std::move(collection);
    }
    *plugin = &registered->record();
    return AAX_SUCCESS;
}

AAX_Result ACFRegisterComponent(std::int32_t effect_index, std::int32_t component_index,
                                const AAX_Component_record** component) {
    if (!component)
        return AAX_ERROR_NULL_OBJECT;
    *component = nullptr;
    const AAX_Effect_record* effect = effect_at(effect_index);
    // With a component_count of 2, indices 0 and 1 pass while -1 and 2 are refused.
    if (!effect || component_index < 0 || component_index >= effect->component_count)
        return AAX_ERROR_INVALID_ARGUMENT;
    *component = &effect->components[component_index];
    return AAX_SUCCESS;
}

AAX_Result ACFGetClassFactory(std::int32_t effect_index, std::int32_t proc_id, void** procedure) {
    if (!procedure)
        return AAX_ERROR_NULL_OBJECT;
    *procedure = nullptr;
    const AAX_Effect_record* effect = effect_at(effect_index);
    if (!effect)
        return AAX_ERROR_INVALID_ARGUMENT;
    // If two procedures share an id, the first in the record wins.
    for (std::int32_t i = 0; i < effect->proc_count; ++i)
        if (effect->procs[i].id == proc_id) {
            *procedure = effect->procs[i].proc;
            return AAX_SUCCESS;
        }
    return AAX_ERROR_INVALID_ARGUMENT;
}

AAX_Result ACFCanUnloadNow() {
    return AAX_live_objects() == 0 ? AAX_SUCCESS : cAAX_objects_alive;
}

AAX_Result ACFGetSDKVersion(std::uint64_t* version) {
    if (!version)
        return AAX_ERROR_NULL_OBJECT;
    *version = cAAX_kit_version;
    return AAX_SUCCESS;
}

AAX_Result ACFShutdown() {
    registered.reset();
    // Cleared last, so the services stay set while the collection is destroyed.
    AAX_set_host_services(nullptr);
    return AAX_SUCCESS;
}
}
