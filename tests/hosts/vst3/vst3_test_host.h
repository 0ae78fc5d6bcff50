#pragma once
// A small host on the SDK's hosting classes: loads the built module as a workstation does, makes
// instances with their processor and controller connected, and plays blocks through them, passing the
// processor's output parameters on to the controller.

#include "public.sdk/source/vst/hosting/module.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/plugprovider.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <memory>
#include <string>
#include <vector>

namespace pelmot_host {

using namespace Steinberg;
using namespace Steinberg::Vst;

/// The module, loaded once for the program from the built bundle (or from the path given to
/// `use_bundle` before the first `get`); empty with `error` set when it cannot be.
struct Loaded_module {
    VST3::Hosting::Module::Ptr module;
    std::string error;
    static Loaded_module& get();
    static void use_bundle(std::string path);
};

/// Records what the controller asks of the host.
class Component_handler : public U::ImplementsNonDestroyable<U::Directly<IComponentHandler>> {
public:
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override {
        restarts.push_back(flags);
        return kResultOk;
    }
    std::vector<int32> restarts;
};

using Channels = std::vector<std::vector<float>>;

class Instance {
public:
    /// A new instance, set up for `rate` and `max_block` with `channels` (1 or 2) on both buses, active
    /// and processing.
    Instance(double rate, int32 max_block, int32 channels = 2);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return processor != nullptr && controller != nullptr; }

    void point(ParamID id, int32 offset, ParamValue value);

    /// One block of input; returns the output. Output parameters go to the controller, and a latency
    /// restart makes the host read the latency again, as a workstation does (or, with
    /// `set_up_again_on_restart`, stop, set up again at the same rate and start before it reads it).
    Channels process(const Channels& input);
    /// The same, with the output written over the input.
    void process_in_place(Channels& buffers);

    /// Stops, sets up again at another rate and starts.
    void reset(double rate, int32 max_block);

    std::vector<char> processor_state();
    std::vector<char> controller_state();

    /// The value of the last block's output parameter, or -1 when it sent none.
    double sent(ParamID id);

    IPtr<IComponent> component;
    IPtr<IAudioProcessor> processor;
    IPtr<IEditController> controller;
    Component_handler handler;
    uint32 latency = 0; ///< as the host last read it
    int32 channels = 2;
    /// Answers a latency restart as some workstations do: `reset` with the setup it has.
    bool set_up_again_on_restart = false;

private:
    void _run(float** in, float** out, int32 samples);

    double _rate = 0;
    int32 _max_block = 0;
    std::unique_ptr<PlugProvider> _provider;
    ParameterChanges _inputs{16};
    ParameterChanges _outputs{16};
};

/// One process call as a workstation without transport makes it: one input and one output bus of
/// `channels` 32-bit channels, in real time.
tresult play(IAudioProcessor& processor, float** inputs, float** outputs, int32 channels, int32 samples,
             IParameterChanges* changes, IParameterChanges* output_changes);

} // namespace pelmot_host
