// The editor as a hostile workstation treats it, while audio runs on a thread of its own: opened,
// resized to odd sizes, fed random pointer input as real window messages and closed, again and again;
// many instances at once; and the module loaded, played, edited and unloaded again and again from three
// host threads, really unloading each time. Gestures must
// balance, and threads, handles, GDI and USER objects and memory must not grow.

#include "tests/hostile/hostile_host.h"
#include "tests/hosts/vst3/vst3_test_host.h"
#include "tests/platform/win/win_test_support.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h"
#include "public.sdk/source/vst/hosting/plugprovider.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace pelmot_hostile {
namespace {

using pelmot_host::Instance;

constexpr int param_count = 5;
constexpr ParamID meter_id = 0x40000000;

/// Counts the controller's open gestures per parameter.
class Gesture_count : public U::ImplementsNonDestroyable<U::Directly<IComponentHandler>> {
public:
    tresult PLUGIN_API beginEdit(ParamID id) override {
        ++open[id];
        ++begun;
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
        if (open[id] <= 0 || !std::isfinite(value) || value < 0 || value > 1)
            ++bad_edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override {
        if (--open[id] < 0)
            ++bad_edits;
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    int still_open() const {
        int n = 0;
        for (const auto& [id, count] : open)
            n += count;
        return n;
    }
    std::map<ParamID, int> open;
    int begun = 0;
    int bad_edits = 0;
};

/// A window of the host's, into which views are attached: top-level, or a child of `parent` (without a
/// window manager, Wine takes seconds to destroy a visible top-level window, so a host of many views
/// gives each a child of one frame).
struct Host_window {
    explicit Host_window(HWND parent = nullptr, int x = 0, int y = 0) {
        static const bool registered = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = DefWindowProcW;
            c.hInstance = GetModuleHandleW(nullptr);
            c.lpszClassName = L"HostileHostFrame";
            return RegisterClassW(&c) != 0;
        }();
        (void)registered;
        const DWORD style =
            parent ? WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        hwnd = CreateWindowExW(0, L"HostileHostFrame", L"host", style, x, y, parent ? 316 : 1400,
                               parent ? 240 : 1000, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~Host_window() { DestroyWindow(hwnd); }
    // Taken before the window shows and let go once it is gone: no other test program opens a window over
    // this one or moves the pointer meanwhile, and none has this one over its own.
    moxa::test::Desktop_lock desktop;
    HWND hwnd;
};

/// Plays the instances on one thread until stopped, as a workstation's audio thread does, and keeps
/// the newest meter values for the UI thread to pass on.
class Audio_thread {
public:
    explicit Audio_thread(std::vector<Instance*> plugs, std::uint64_t seed)
        : _plugs(std::move(plugs)), _meters(_plugs.size() * 2) {
        _thread = std::thread([this, seed] { _run(seed); });
    }
    ~Audio_thread() {
        _stop = true;
        _thread.join();
    }
    /// [UI thread] Hands the meters to the controllers, as the host does with output parameters.
    void pass_meters() {
        for (std::size_t i = 0; i < _plugs.size(); ++i)
            for (int m = 0; m < 2; ++m) {
                const double v = _meters[i * 2 + static_cast<std::size_t>(m)].load();
                if (v >= 0)
                    _plugs[i]->controller->setParamNormalized(meter_id + static_cast<ParamID>(m), v);
            }
    }
    std::uint64_t blocks() const { return _blocks.load(); }
    bool finite() const { return _finite.load(); }

private:
    void _run(std::uint64_t seed) {
        Rng rng(seed);
        Guarded_channels in(2, 512), out(2, 512);
        Raw_changes changes, outputs;
        while (!_stop.load()) {
            for (std::size_t p = 0; p < _plugs.size(); ++p) {
                const int samples = uniform(rng, 1, 512);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < samples; ++i)
                        in.channel(c)[i] = static_cast<float>(uniform_real(rng, -1, 1));
                changes.clear();
                outputs.clear();
                if (chance(rng, 0.1))
                    changes.add(static_cast<ParamID>(uniform(rng, 0, param_count - 1)), 0,
                                uniform_real(rng, 0, 1));
                play(*_plugs[p]->processor, in.pointers(), out.pointers(), 2, samples, &changes, &outputs);
                for (int m = 0; m < 2; ++m) {
                    ParamValue v = 0;
                    if (outputs.last(meter_id + static_cast<ParamID>(m), v))
                        _meters[p * 2 + static_cast<std::size_t>(m)] = v;
                }
                for (int i = 0; i < samples; ++i)
                    if (!std::isfinite(out.channel(0)[i]))
                        _finite = false;
            }
            ++_blocks;
        }
    }

    std::vector<Instance*> _plugs;
    std::vector<std::atomic<double>> _meters;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _finite{true};
    std::atomic<std::uint64_t> _blocks{0};
    std::thread _thread;
};

/// One editor of one instance in the host's window, beside the window `other` that is already there.
class Open_view {
public:
    Open_view(IEditController& controller, HWND parent, HWND other = nullptr) {
        view = owned(controller.createView(ViewType::kEditor));
        if (view && view->attached(parent, kPlatformTypeHWND) == kResultOk)
            for (HWND w = GetWindow(parent, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
                if (w != other)
                    child = w;
    }
    ~Open_view() {
        if (view)
            view->removed();
    }
    IPtr<IPlugView> view;
    HWND child = nullptr;
};

/// Random pointer input as the window would get it from the system, and frames drawn in between.
void feed_pointer(Rng& rng, HWND window, int width, int height, int events) {
    bool left_down = false;
    for (int e = 0; e < events; ++e) {
        const int x = uniform(rng, -20, width + 20), y = uniform(rng, -20, height + 20);
        const LPARAM at =
            MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
        const WPARAM keys = (left_down ? MK_LBUTTON : 0) | (chance(rng, 0.2) ? MK_SHIFT : 0) |
                            (chance(rng, 0.1) ? MK_CONTROL : 0);
        switch (uniform(rng, 0, 9)) {
        case 0:
            PostMessageW(window, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
            left_down = true;
            break;
        case 1:
            PostMessageW(window, WM_LBUTTONUP, keys & ~WPARAM(MK_LBUTTON), at);
            left_down = false;
            break;
        case 2:
            PostMessageW(window, WM_LBUTTONDBLCLK, keys | MK_LBUTTON, at);
            left_down = true;
            break;
        case 3:
            PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(uniform(rng, -360, 360))),
                         at);
            break;
        case 4:
            PostMessageW(window, chance(rng, 0.5) ? WM_MOUSELEAVE : WM_CAPTURECHANGED, 0, 0);
            break;
        default:
            PostMessageW(window, WM_MOUSEMOVE, keys, at);
            break;
        }
        if (chance(rng, 0.3)) {
            pump_messages();
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
    pump_messages();
}

ViewRect hostile_size(Rng& rng) {
    switch (uniform(rng, 0, 7)) {
    case 0:
        return {0, 0, 0, 0};
    case 1:
        return {0, 0, 1, 1};
    case 2:
        return {0, 0, 2400, 1800};
    case 3:
        return {0, 0, 316, 240};
    default:
        return {0, 0, uniform(rng, 40, 1200), uniform(rng, 30, 900)};
    }
}

/// One open-resize-feed-close cycle.
void editor_cycle(Rng& rng, Instance& plug, HWND parent) {
    Open_view open(*plug.controller, parent);
    ASSERT_TRUE(open.view);
    ASSERT_NE(open.child, nullptr);
    const int resizes = uniform(rng, 0, 3);
    ViewRect size{0, 0, 316, 240};
    open.view->getSize(&size);
    feed_pointer(rng, open.child, size.getWidth(), size.getHeight(), uniform(rng, 5, 40));
    for (int r = 0; r < resizes; ++r) {
        size = hostile_size(rng);
        if (open.view->checkSizeConstraint(&size) == kResultTrue) {
            SetWindowPos(parent, nullptr, 0, 0, size.getWidth() + 16, size.getHeight() + 39,
                         SWP_NOMOVE | SWP_NOZORDER);
            open.view->onSize(&size);
        }
        feed_pointer(rng, open.child, size.getWidth(), size.getHeight(), uniform(rng, 5, 40));
    }
    // Now and then a second view of the instance, as a host that re-docks makes it, and either goes first.
    if (chance(rng, 0.3)) {
        auto second = std::make_unique<Open_view>(*plug.controller, parent, open.child);
        ASSERT_NE(second->child, nullptr);
        feed_pointer(rng, second->child, 316, 240, uniform(rng, 5, 20));
        feed_pointer(rng, open.child, size.getWidth(), size.getHeight(), uniform(rng, 5, 20));
        if (chance(rng, 0.5)) {
            second.reset();
            feed_pointer(rng, open.child, size.getWidth(), size.getHeight(), uniform(rng, 5, 20));
        } else {
            open.view->removed();
            open.view = nullptr;
            feed_pointer(rng, second->child, 316, 240, uniform(rng, 5, 20));
        }
    }
}

TEST(HostileEditor, OpensResizesTakesPointerInputAndClosesWhileAudioRuns) {
    Host_window window;
    ASSERT_NE(window.hwnd, nullptr);
    Instance plug(48000, 512, 2);
    ASSERT_TRUE(plug.ok());
    Gesture_count gestures;
    plug.controller->setComponentHandler(&gestures);
    const Fp_mode mode = fp_mode();
    const std::string locale = c_locale();

    Audio_thread audio({&plug}, run_options().seed);
    {
        Rng warm(0);
        editor_cycle(warm, plug, window.hwnd);
    }
    const auto before = settled_counts(0, std::chrono::milliseconds(0));
    int cycles = 0;
    for_each_round([&](Rng& rng, std::uint64_t) {
        for (int i = 0; i < 20; ++i, ++cycles) {
            editor_cycle(rng, plug, window.hwnd);
            audio.pass_meters();
            ASSERT_EQ(gestures.still_open(), 0) << "after cycle " << cycles;
            ASSERT_EQ(gestures.bad_edits, 0);
            ASSERT_EQ(describe(fp_mode()), describe(mode));
            ASSERT_EQ(c_locale(), locale);
        }
    });
    const auto after = settled_counts(before.threads, std::chrono::seconds(5));
    std::printf("%d editor cycles, %d gestures, %llu audio passes\n", cycles, gestures.begun,
                static_cast<unsigned long long>(audio.blocks()));
    expect_no_growth(before, after);
    EXPECT_TRUE(audio.finite());
    plug.controller->setComponentHandler(nullptr);
}

TEST(HostileEditor, ThirtyTwoInstancesAtOnceSeveralWithEditors) {
    Host_window frame;
    ASSERT_NE(frame.hwnd, nullptr);
    auto many = [&](Rng& rng, std::uint64_t seed) {
        std::vector<std::unique_ptr<Instance>> plugs;
        std::vector<Instance*> all;
        for (int i = 0; i < 32; ++i) {
            plugs.push_back(std::make_unique<Instance>(i % 2 ? 44100 : 96000, 512, 2));
            ASSERT_TRUE(plugs.back()->ok());
            all.push_back(plugs.back().get());
        }
        Audio_thread audio(all, seed);
        std::vector<std::unique_ptr<Host_window>> windows;
        std::vector<std::unique_ptr<Open_view>> views;
        for (int i = 0; i < 32; i += 5) {
            const int slot = static_cast<int>(windows.size());
            windows.push_back(std::make_unique<Host_window>(frame.hwnd, 320 * (slot % 4), 244 * (slot / 4)));
            views.push_back(std::make_unique<Open_view>(*plugs[static_cast<std::size_t>(i)]->controller,
                                                        windows.back()->hwnd));
            ASSERT_NE(views.back()->child, nullptr);
        }
        for (int step = 0; step < 10; ++step) {
            for (auto& v : views)
                feed_pointer(rng, v->child, 316, 240, 5);
            audio.pass_meters();
        }
        views.clear();
        windows.clear();
        EXPECT_TRUE(audio.finite());
        EXPECT_GT(audio.blocks(), 0u);
    };
    // The first round loads the module and fills the caches; what grows after it would be a leak.
    Rng warm(0);
    many(warm, 0);
    const auto before = settled_counts(0, std::chrono::milliseconds(0));
    for_each_round(many);
    expect_no_growth(before, settled_counts(before.threads, std::chrono::seconds(5)));
}

/// The module loaded, an instance made and played, its editor opened and closed, and the module
/// unloaded, on the calling thread, as a host's thread does it.
void load_play_edit_unload(Editor_end end) {
    std::string error;
    auto module = VST3::Hosting::Module::create(PELMOT_VST3_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    Host_window window;
    const auto& factory = module->getFactory();
    for (const auto& info : factory.classInfos()) {
        if (info.category() != kVstAudioEffectClass)
            continue;
        auto provider = owned(new PlugProvider(factory, info, true));
        ASSERT_TRUE(provider->initialize());
        IPtr<IComponent> component = provider->getComponentPtr();
        FUnknownPtr<IAudioProcessor> processor(component);
        ASSERT_TRUE(processor);
        constexpr int32 block = 256;
        ProcessSetup setup{kRealtime, kSample32, block, 48000.0};
        processor->setupProcessing(setup);
        component->activateBus(kAudio, kInput, 0, true);
        component->activateBus(kAudio, kOutput, 0, true);
        component->setActive(true);
        processor->setProcessing(true);
        std::vector<float> in(std::size_t{2} * block, 0.25f), out(std::size_t{2} * block, 0.0f);
        float* inputs[] = {in.data(), in.data() + block};
        float* outputs[] = {out.data(), out.data() + block};
        EXPECT_EQ(play(*processor, inputs, outputs, 2, block, nullptr, nullptr), kResultOk);
        processor->setProcessing(false);
        component->setActive(false);
        {
            auto view = owned(provider->getControllerPtr()->createView(ViewType::kEditor));
            ASSERT_TRUE(view);
            ASSERT_EQ(view->attached(window.hwnd, kPlatformTypeHWND), kResultOk);
            if (end == Editor_end::after_frames) {
                pump_messages();
                RedrawWindow(window.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                pump_messages();
            }
            if (end != Editor_end::without_close)
                view->removed();
        }
        // A view let go without being removed takes its window with it.
        EXPECT_EQ(GetWindow(window.hwnd, GW_CHILD), nullptr);
    }
}

TEST(HostileEditor, ModuleUnloadsAfterEachUseFromThreeHostThreads) {
    static HostApplication host;
    PluginContextFactory::instance().setPluginContext(static_cast<IHostApplication*>(&host));
    expect_unloads_from_host_threads(
        L"Pelmot.vst3", [](int cycle) { load_play_edit_unload(static_cast<Editor_end>(cycle % 3)); }, 30);
}

TEST(HostileEditor, ModuleScannedWithNoFiberLocalSlotFreeUnloads) {
    // A scan takes about a second under Wine; a hanging unload spins until the deadline.
    EXPECT_EQ(scan_without_fiber_slots(std::chrono::seconds(60)), 0)
        << "the scan's exit code: -1 when it had not ended by the deadline, 3 when it crashed";
}

} // namespace

bool scan_module() {
    std::string error;
    auto module = VST3::Hosting::Module::create(PELMOT_VST3_BUNDLE, error);
    if (!module) {
        std::printf("not loaded: %s\n", error.c_str());
        return false;
    }
    const auto classes = module->getFactory().classInfos();
    std::printf("%zu classes; unloading\n", classes.size());
    std::fflush(stdout);
    module.reset();
    const bool unloaded = !GetModuleHandleW(L"Pelmot.vst3");
    std::printf("%s\n", unloaded ? "unloaded" : "still loaded");
    return classes.size() == 2 && unloaded;
}

} // namespace pelmot_hostile
