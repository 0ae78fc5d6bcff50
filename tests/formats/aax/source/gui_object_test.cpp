// The GUI object of one instance beside its parameters object: what a new window shows first, and how
// the host's values reach the editor.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <vector>

#include "formats/aax/source/aax_gui.h"
#include "formats/aax/source/aax_param_id.h"
#include "formats/aax/source/aax_parameters.h"
#include "tests/formats/aax/source/aax_test_effect.h"
#include "tests/support/allocation_watch.h"

namespace moxa::testing {
namespace {

/// The host's window, with a container that accepts every call.
class Test_container : public AAX_IViewContainer {
public:
    Test_container()
        : _parent(CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 400,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    ~Test_container() override { DestroyWindow(_parent); }
    Test_container(const Test_container&) = delete;
    Test_container& operator=(const Test_container&) = delete;

    void* GetPtr() override { return _parent; }
    AAX_Result SetViewSize(AAX_Point&) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDown(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseUp(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }

private:
    HWND _parent;
};

/// One instance as the host holds it: the parameters object initialised, the GUI object beside it.
struct Instance : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(params->Initialize(&controller, nullptr), AAX_SUCCESS);
        ASSERT_EQ(gui->Initialize(params, &controller), AAX_SUCCESS);
    }
    void TearDown() override {
        gui->Uninitialize();
        gui->Release();
        params->Release();
    }

    /// One host buffer of a constant level on both channels, rendered as the host's audio thread does.
    void render(float level, std::int32_t samples = 256) {
        std::vector<std::vector<float>> in(2, std::vector<float>(static_cast<std::size_t>(samples), level));
        std::vector<std::vector<float>> out = in;
        std::array<float*, 2> inputs{in[0].data(), in[1].data()};
        std::array<float*, 2> outputs{out[0].data(), out[1].data()};
        AAX_SInstrumentRenderInfo info{};
        info.mAudioInputs = inputs.data();
        info.mAudioOutputs = outputs.data();
        info.mNumSamples = &samples;
        params->RenderAudio(&info, 2, nullptr, 0);
    }
    /// One editor frame, as the window's paint runs it.
    void frame() {
        View_context view;
        gui->on_frame(view);
    }

    Fake_controller controller;
    Aax_parameters* params = new Aax_parameters();
    Aax_gui* gui = new Aax_gui();
    Test_container container;
};

TEST_F(Instance, ANewWindowShowsTheLevelsOfNowNotWhatTheRingKeptWhileClosed) {
    // With no window to read them, the updates pile up until the ring is full: a clipping input of long
    // ago, then silence, whose update no longer fits.
    for (int block = 0; block < 200; ++block)
        render(block % 2 ? 1.5f : 1.25f);
    for (int block = 0; block < 16; ++block)
        render(0.0f);
    const std::array<double, 2> now = params->render().last_sent_meters();
    ASSERT_EQ(now[0], 0.0);

    gui->SetViewContainer(&container);
    ASSERT_TRUE(gui->has_window());
    frame();
    EXPECT_EQ(gui->meter_states()[0].value, now[0]) << "the input meter shows an old level";
    EXPECT_EQ(gui->meter_states()[1].value, now[1]) << "the output meter shows an old level";

    // What the render sends from now on arrives.
    render(0.5f, 4096);
    frame();
    const std::array<double, 2> next = params->render().last_sent_meters();
    ASSERT_GT(next[0], 0.1);
    EXPECT_EQ(gui->meter_states()[0].value, next[0]);
    EXPECT_EQ(gui->meter_states()[1].value, next[1]);
    gui->SetViewContainer(nullptr);
}

TEST_F(Instance, AWindowThatCannotOpenForLackOfMemoryThrowsNothingAndOpensLater) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations cannot be refused under this sanitizer";
    // The window that Initialize made is there: what fails is the opening itself, from its first
    // allocation on.
    ASSERT_TRUE(gui->has_window());
    bool refused = false;
    {
        const Allocation_failure failure(0);
        gui->SetViewContainer(&container);
        refused = failure.refused();
    }
    ASSERT_TRUE(refused);
    EXPECT_FALSE(gui->has_window()) << "half a window was left";
    gui->SetViewContainer(nullptr);

    gui->SetViewContainer(&container);
    ASSERT_TRUE(gui->has_window());
    render(0.5f, 4096);
    frame();
    EXPECT_EQ(gui->meter_states()[0].value, params->render().last_sent_meters()[0]);
    gui->SetViewContainer(nullptr);
}

TEST_F(Instance, HostValuesReachTheEditorButNotTheBypassNorAParameterInAGesture) {
    gui->SetViewContainer(&container);
    // The host changes a value and tells the GUI object, as automation does while the window is open.
    const auto automate = [this](const char* identifier, double normalized) {
        ASSERT_EQ(params->SetParameterNormalizedValue(identifier, normalized), AAX_SUCCESS);
        EXPECT_EQ(gui->ParameterUpdated(identifier), AAX_SUCCESS);
    };
    const auto host_value = [this](std::uint32_t id) {
        double v = -1;
        params->GetParameterNormalizedValue(aax_param_id(id).c_str(), &v);
        return v;
    };
    const Shown_values defaults = gui->cached_values();

    // Each parameter moves its own value only: Grade lands on its nearest state.
    const std::array<double, 5> moved{0.0, 0.25, 0.75, 0.5, 0.4};
    for (std::uint32_t id = 0; id < moved.size(); ++id) {
        ASSERT_NE(host_value(id), moved[id]) << "parameter " << id << " already holds the value";
        automate(aax_param_id(id).c_str(), moved[id]);
        for (std::uint32_t other = 0; other < moved.size(); ++other)
            EXPECT_EQ(gui->cached_values()[other], other <= id ? host_value(other) : defaults[other])
                << "after parameter " << id << ", parameter " << other;
    }
    const Shown_values shown = gui->cached_values();

    // The bypass, a null identifier and identifiers of no product parameter change nothing, not even
    // when the host has moved a parameter that they resemble without telling the GUI object.
    ASSERT_EQ(params->SetParameterNormalizedValue("0x00000003", 0.1), AAX_SUCCESS);
    automate(MasterBypassID, 1.0);
    for (const char* id : {"0x00000005", "0X00000003", "0x3", "0xzz"})
        EXPECT_EQ(gui->ParameterUpdated(id), AAX_SUCCESS) << id;
    EXPECT_EQ(gui->ParameterUpdated(nullptr), AAX_SUCCESS);
    EXPECT_EQ(gui->cached_values(), shown);

    // While the user drags Drive its shown value stands; the others still follow the host.
    Aax_gui::dispatch_ui_action(*gui, &container, params, Action_start{3});
    automate("0x00000003", 0.9);
    automate("0x00000001", 0.6);
    EXPECT_EQ(gui->cached_values()[3], shown[3]) << "the host's value replaced the one the user drags";
    EXPECT_EQ(gui->cached_values()[1], host_value(1));
    Aax_gui::dispatch_ui_action(*gui, &container, params, Action_end{3});
    automate("0x00000003", 0.8);
    EXPECT_EQ(gui->cached_values()[3], host_value(3));
    EXPECT_NEAR(host_value(3), 0.8, 1e-9);
    gui->SetViewContainer(nullptr);
}

} // namespace
} // namespace moxa::testing
