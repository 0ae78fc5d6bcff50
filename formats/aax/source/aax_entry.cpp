// The module's description entry and the two creation procedures the host calls per instance.

#include <exception>
#include <new>
#include <system_error>

#include "formats/aax/kit/aax_description.h"
#include "formats/aax/source/aax_description.h"
#include "formats/aax/source/aax_gui.h"
#include "formats/aax/source/aax_parameters.h"
#include "platform/win/module_lifetime.h"

namespace moxa {
namespace {

/// [main thread] Null when a thread of the instance cannot start or memory runs out: the host sees a
/// failed creation, and no exception reaches it.
AAX_IEffectParameters* create_aax_parameters() {
    try {
        return new Aax_parameters();
    } catch (const std::system_error&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

AAX_IEffectGUI* create_aax_gui() {
    try {
        return new Aax_gui();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace
} // namespace moxa

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
    return moxa::describe_effect(collection, {reinterpret_cast<void*>(&moxa::create_aax_parameters),
                                              reinterpret_cast<void*>(&moxa::create_aax_gui)});
}

/// [loader lock] The loader's calls around loading and unloading the module.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
    return moxa::module_main(module, reason, reserved);
}
