// The module's class factory: one for the process, knowing the processor and the controller.

#include "core/product.h"
#include "formats/vst3/vst3_controller.h"
#include "formats/vst3/vst3_ids.h"
#include "formats/vst3/vst3_processor.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/main/pluginfactory.h"

#include <mutex>

using namespace Steinberg;

namespace {

/// The SDK version the class records name.
constexpr const char* sdk_version = "VST 3.8.0";
constexpr const char* sub_categories = "Fx|Distortion";

const PClassInfo2& processor_class() {
    static const PClassInfo2 info(moxa::processor_class_id.data(), PClassInfo::kManyInstances,
                                  kVstAudioEffectClass, moxa::product::full_name, Vst::kDistributable,
                                  sub_categories, nullptr, moxa::product::version, sdk_version);
    return info;
}

const PClassInfo2& controller_class() {
    static const PClassInfo2 info(moxa::controller_class_id.data(), PClassInfo::kManyInstances,
                                  kVstComponentControllerClass, moxa::product::full_name, 0, nullptr, nullptr,
                                  moxa::product::version, sdk_version);
    return info;
}

std::mutex factory_mutex;

} // namespace

/// [any thread] The first call makes the factory; later ones add a reference to it. When the host has
/// released every reference the SDK's factory clears the pointer, and the next call makes a new one.
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
    std::lock_guard lock(factory_mutex);
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    static const PFactoryInfo factory_info(moxa::product::maker, moxa::product::maker_url,
                                           moxa::product::maker_email, PFactoryInfo::kUnicode);
    auto* factory = new (std::nothrow) CPluginFactory(factory_info);
    if (!factory)
        return nullptr;
    gPluginFactory = factory;
    factory->registerClass(&processor_class(), moxa::Vst3_processor::create_instance);
    factory->registerClass(&controller_class(), moxa::Vst3_controller::create_instance);
    return factory;
}
