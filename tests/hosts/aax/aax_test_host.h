#pragma once
// A small AAX host: loads the built module, reaches it through its seven exports alone, and plays the
// host's part for instances (controller, automation, context, packet delivery, timer) and for the GUI
// (a parent window and its view container).

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/aax/kit/aax_effect_gui.h"
#include "formats/aax/kit/aax_effect_parameters.h"
#include "formats/aax/kit/aax_entry.h"
#include "formats/aax/kit/aax_records.h"
#include "formats/aax/kit/aax_transport.h"
#include "tests/hosts/pointer_drive.h"

namespace aax_host {

using Channels = std::vector<std::vector<float>>;

/// The module, loaded and started; shut down and unloaded when it goes.
class Module {
public:
    Module();
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    bool ok() const { return _plugin != nullptr; }
    const AAX_Plugin_record& plugin() const { return *_plugin; }
    const AAX_Component_record* component(int index) const;
    void* procedure(std::int32_t id) const;
    AAX_Result can_unload() const { return _can_unload(); }
    /// Assertion texts the module reported.
    static std::vector<std::string>& assertions();

private:
    HMODULE _dll = nullptr;
    decltype(&ACFStartup) _startup = nullptr;
    decltype(&ACFRegisterPlugin) _register_plugin = nullptr;
    decltype(&ACFRegisterComponent) _register_component = nullptr;
    decltype(&ACFGetClassFactory) _class_factory = nullptr;
    decltype(&ACFCanUnloadNow) _can_unload = nullptr;
    decltype(&ACFGetSDKVersion) _sdk_version = nullptr;
    decltype(&ACFShutdown) _shutdown = nullptr;
    const AAX_Plugin_record* _plugin = nullptr;
};

/// The transport the host shows every instance.
class Transport : public AAX_ITransport, public AAX_IMIDINode {
public:
    AAX_ITransport* GetTransport() override { return this; }
    AAX_Result GetCurrentTempo(double* bpm) const override;
    AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const override;
    AAX_Result IsTransportPlaying(bool* playing) const override;
    AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const override;
    AAX_Result GetCurrentLoopPosition(bool* active, std::int64_t* start, std::int64_t* end) const override;
    AAX_Result GetCurrentNativeSampleLocation(std::int64_t* samples) const override;
    AAX_Result GetCurrentTicksPerBeat(std::int64_t* ticks) const override;
    bool playing = false;
    std::int64_t sample = 0;
};

/// One instance with the host's side of it.
class Instance : public AAX_IController, public AAX_IAutomationDelegate {
public:
    /// Component 0 is stereo, 1 mono.
    Instance(Module& module, int component, float sample_rate);
    ~Instance() override;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return _effect != nullptr && _init == AAX_SUCCESS; }
    AAX_Result init_result() const { return _init; }
    AAX_IEffectParameters& effect() { return *_effect; }
    int channels() const { return _channels; }
    std::int32_t latency() const { return _latency; }

    /// The host changes a parameter (automation, a control surface).
    void set(const char* id, double normalized);
    double get(const char* id) const;
    std::string text(const char* id) const;
    /// One buffer: the newest packets are delivered, then the render runs.
    Channels process(const Channels& input);
    Channels process_in_place(Channels buffers);
    void timer() { _effect->TimerWakeup(); }

    /// The host's chunk calls.
    std::vector<unsigned char> save();
    AAX_Result restore(const std::vector<unsigned char>& record);
    bool compare(const std::vector<unsigned char>& record);

    /// Several instances of one component in one render call.
    static std::vector<Channels> process_batch(const std::vector<Instance*>& instances,
                                               const std::vector<Channels>& inputs);

    // AAX_IController
    AAX_Result GetSampleRate(float* rate) const override;
    AAX_Result SetSignalLatency(std::int32_t samples) override;
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) override;
    // AAX_IAutomationDelegate: the host answers a set request at once.
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;

    std::vector<std::string> touched, released, set_requests;
    Transport transport;

private:
    void _bind(const Channels& in, Channels& out);
    void _deliver();

    const AAX_Component_record* _component = nullptr;
    AAX_IEffectParameters* _effect = nullptr;
    AAX_Result _init = AAX_ERROR_NULL_OBJECT;
    float _sample_rate;
    int _channels;
    std::int32_t _latency = -1;
    std::vector<void*> _context;
    std::vector<std::vector<std::uint64_t>> _storage;
    std::map<AAX_CFieldIndex, std::vector<unsigned char>> _posted;
    std::vector<float*> _in_pointers, _out_pointers;
    std::int32_t _samples = 0;
};

/// A top-level window of the host with a view container in it.
class Gui_host : public AAX_IViewContainer {
public:
    Gui_host(Module& module, Instance& instance);
    ~Gui_host() override;
    bool ok() const { return _gui != nullptr; }
    AAX_IEffectGUI& gui() { return *_gui; }
    HWND parent() const { return _parent; }
    /// The plug-in's child window inside the parent; null when none.
    HWND child() const;
    /// Hands the GUI the container; the drive then targets the plug-in's window.
    void open();
    void close() { _gui->SetViewContainer(nullptr); }
    /// Runs the message loop until the condition holds or the time is up.
    static bool pump_until(const std::function<bool()>& done,
                           std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        return moxa::test::pump_until(done, deadline);
    }
    static void pump(int milliseconds) {
        pump_until([] { return false; }, std::chrono::milliseconds(milliseconds));
    }

    void* GetPtr() override { return _parent; }
    AAX_Result SetViewSize(AAX_Point& size) override;
    AAX_Result HandleParameterMouseDown(AAX_CParamID id, std::uint32_t) override;
    AAX_Result HandleParameterMouseDrag(AAX_CParamID id, std::uint32_t) override;
    AAX_Result HandleParameterMouseUp(AAX_CParamID id, std::uint32_t) override;

    bool accept_resize = true;
    std::vector<AAX_Point> sizes_asked;
    std::vector<std::string> mouse_calls;

    Instance& instance;
    /// Constructed before the parent window shows and destroyed after it is gone.
    pelmot_host::Pointer_drive drive;

private:
    AAX_IEffectGUI* _gui = nullptr;
    HWND _parent = nullptr;
};

} // namespace aax_host
