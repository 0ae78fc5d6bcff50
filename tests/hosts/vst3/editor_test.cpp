// The editor through the built module, as a workstation shows it: real window messages in, the
// host's edit calls and the painted pixels out. Positions are those of the 316 x 240 design.

#include "tests/hosts/vst3/editor_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <thread>

namespace pelmot_host {
namespace {

/// The settings of this program live in a folder of their own, removed when it ends.
struct Settings_folder {
    Settings_folder() {
        // CTest runs each case in a process of its own, several at a time.
        path = std::filesystem::temp_directory_path() /
               ("pelmot-editor-host-test-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        _putenv_s("APPDATA", path.string().c_str());
    }
    ~Settings_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};
const Settings_folder settings;
const std::string appdata = settings.path.string();

constexpr ParamID enabled = 0, slam = 1, noise = 2, drive = 3, grade = 4;
constexpr ParamID input_meter = 0x40000000;

// Colours of the light scheme.
constexpr std::uint32_t white = 0xffffff, panel = 0xebeae5, surface = 0xc8c8c8, accent = 0xd62938,
                        accent_soft = 0xe7bdbb;
constexpr std::uint32_t clip_red = 0xe84d3d;

struct Point {
    int x;
    int y;
};

/// Where the Slam knob's pointer passes for a value, half way out from the centre.
Point slam_pointer(double value, double scale = 1) {
    const double angle = (value * 270 - 135) * std::numbers::pi / 180;
    const double cx = 166.667 * scale, cy = 109.333 * scale, d = 20 * scale;
    return {int(std::lround(cx + d * std::sin(angle))), int(std::lround(cy - d * std::cos(angle)))};
}

/// The gesture is whole: one begin first, performs of that parameter, one end last.
void expect_one_gesture(const std::vector<Edit_call>& calls, ParamID id) {
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, Edit_call::begin);
    EXPECT_EQ(calls.back().kind, Edit_call::end);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].id, id);
        if (i > 0 && i + 1 < calls.size())
            EXPECT_EQ(calls[i].kind, Edit_call::perform);
    }
}

class EditorHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instance.ok()) << Loaded_module::get().error;
        instance.controller->setComponentHandler(&edits);
        window = std::make_unique<Editor_window>(instance);
    }
    void TearDown() override {
        window.reset();
        if (instance.controller)
            instance.controller->setComponentHandler(&instance.handler);
    }
    double value(ParamID id) { return instance.controller->getParamNormalized(id); }
    /// Host automation from a thread of its own, as a workstation's sequencer sends it.
    void automate(ParamID id, double v) {
        std::thread([&] { instance.controller->setParamNormalized(id, v); }).join();
    }

    Instance instance{48000, 512};
    Edit_recorder edits;
    std::unique_ptr<Editor_window> window;
};

TEST_F(EditorHost, DragsMoveEachControlAndShiftMakesThemTwentyTimesFiner) {
    struct Case {
        const char* what;
        ParamID id;
        Point from;
        Point to;
        double expected; // the change a plain drag makes: sensitivity x distance / control size
    };
    const Case cases[] = {
        {"Slam, upwards", slam, {166, 109}, {166, 69}, 0.8 * 40 / 106.667},
        {"Noise, to the right", noise, {40, 180}, {60, 180}, 20 / 65.333},
        {"Drive, to the right", drive, {105, 180}, {125, 180}, 20 / 65.333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double moved[2] = {};
        for (const bool shift : {false, true}) {
            const double before = value(c.id);
            window->drag(c.from.x, c.from.y, c.to.x, c.to.y, shift);
            const std::vector<Edit_call> calls = edits.take();
            expect_one_gesture(calls, c.id);
            EXPECT_EQ(calls[calls.size() - 2].value, value(c.id)) << "the host is told the value it holds";
            moved[shift] = value(c.id) - before;
        }
        if (c.id == drive) { // skewed: the value moves less than the position
            EXPECT_GT(moved[false], 0);
            EXPECT_LT(moved[true], moved[false] * 0.1);
        } else {
            EXPECT_NEAR(moved[false], c.expected, c.expected * 0.02);
            EXPECT_NEAR(moved[true], c.expected * 0.05, c.expected * 0.002);
        }
        window->double_click(c.from.x, c.from.y);
        const std::vector<Edit_call> restore = edits.take();
        ASSERT_EQ(restore.size(), 3u) << "a double click restores the default in one gesture";
        expect_one_gesture(restore, c.id);
        EXPECT_EQ(value(c.id), 0.0);
    }
}

TEST_F(EditorHost, TheGradeStepsOnAClickAndTakesAChoiceFromItsList) {
    window->click(187, 180);
    expect_one_gesture(edits.take(), grade);
    EXPECT_NEAR(value(grade), 1.0 / 3, 1e-9) << "Hifi steps to Lo-1";

    EXPECT_EQ(window->pixel(150, 45), panel);
    window->click(187, 180, true);
    window->frames();
    EXPECT_EQ(window->pixel(150, 45), surface) << "the list of grades is open above the control";
    window->click(187, 125); // "Dirt", the fourth row
    expect_one_gesture(edits.take(), grade);
    EXPECT_EQ(value(grade), 1.0);
    window->click(20, 232); // outside the list
    window->frames();
    EXPECT_EQ(window->pixel(150, 45), panel) << "a click outside closes it";
    EXPECT_TRUE(edits.take().empty());
}

TEST_F(EditorHost, ThePowerButtonSwitchesAndVeilsThePanel) {
    EXPECT_EQ(window->pixel(20, 100), panel);
    window->click(200, 40);
    expect_one_gesture(edits.take(), enabled);
    EXPECT_EQ(value(enabled), 0.0);
    window->frames();
    EXPECT_NE(window->pixel(20, 100), panel) << "the enable panel is veiled";
    window->click(200, 40);
    edits.take();
    EXPECT_EQ(value(enabled), 1.0);
}

TEST_F(EditorHost, AHintShowsWhenThePointerRestsAndGoesWhenItMoves) {
    window->move(100, 90); // over the Slam knob's texts
    window->frames();
    EXPECT_EQ(window->pixel(14, 178), white);
    // The hint waits for a rest of 2 s; a machine with every core busy paints the frames after it late.
    EXPECT_TRUE(
        window->pump_until([&] { return window->pixel(14, 178) == surface; }, std::chrono::seconds(30)))
        << "the hint panel below the knob";
    window->move(102, 92);
    EXPECT_TRUE(window->pump_until([&] { return window->pixel(14, 178) == white; }));
}

TEST_F(EditorHost, TheInfoPanelOpensAndItsCrossClosesIt) {
    EXPECT_EQ(window->pixel(45, 60), panel);
    window->click(268, 212);
    window->frames();
    EXPECT_EQ(window->pixel(45, 60), surface) << "the info panel's body";
    window->click(254, 35); // the close button
    window->frames(3);
    EXPECT_EQ(window->pixel(45, 60), panel);
    EXPECT_TRUE(edits.take().empty());
}

TEST_F(EditorHost, HostAutomationMovesTheControlsButNotTheOneBeingDragged) {
    automate(slam, 1.0);
    window->frames();
    const Point at_max = slam_pointer(1.0);
    EXPECT_EQ(window->pixel(at_max.x, at_max.y), accent);

    automate(slam, 0.0);
    window->frames();
    EXPECT_EQ(window->pixel(at_max.x, at_max.y), surface);

    window->move(166, 109);
    window->press(166, 109);
    window->frames();
    window->move(166, 100);
    window->frames();
    automate(slam, 1.0); // while the user holds the knob
    window->frames();
    EXPECT_EQ(window->pixel(at_max.x, at_max.y), surface) << "the drag's value stands";
    window->release(166, 100);
    window->frames();
    edits.take();
}

TEST_F(EditorHost, MetersShowTheProcessorsPeaksAndLightTheClipBox) {
    automate(input_meter, 0.5 / 1000); // half of full scale: -6 dB, nine tenths of the bar
    window->frames();
    EXPECT_EQ(window->pixel(254, 120), accent_soft);
    EXPECT_EQ(window->pixel(254, 28), surface);
    EXPECT_NE(window->pixel(245, 145), clip_red);

    automate(input_meter, 1.0 / 1000);
    window->frames();
    EXPECT_EQ(window->pixel(245, 145), clip_red) << "full scale lights the clip box";
}

TEST_F(EditorHost, TheColourSchemeIsStoredAndASecondInstancePicksItUp) {
    window->click(268, 180);
    ASSERT_TRUE(window->pump_until([&] { return window->pixel(3, 3) == 0x000000; })) << "the dark scheme";
    EXPECT_NE(settings_json(appdata).find("\"color_scheme\": \"dark\""), std::string::npos);

    Instance second{48000, 512};
    Editor_window other(second);
    EXPECT_TRUE(other.pump_until([&] { return other.pixel(3, 3) == 0x000000; }));
    other.click(268, 180);
    EXPECT_TRUE(other.pump_until([&] { return other.pixel(3, 3) == white; }));
    EXPECT_TRUE(window->pump_until([&] { return window->pixel(3, 3) == white; })) << "the first follows";
    EXPECT_TRUE(edits.take().empty());
}

TEST_F(EditorHost, ResizingScalesTheDesignIntoTheNewWindow) {
    automate(slam, 1.0);
    window->resize(632, 480);
    ViewRect size;
    window->view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 632);
    EXPECT_EQ(size.getHeight(), 480);
    const Point at_max = slam_pointer(1.0, 2);
    EXPECT_EQ(window->pixel(at_max.x, at_max.y), accent);
    EXPECT_EQ(window->pixel(6, 6), white);
    EXPECT_EQ(window->pixel(40, 200), panel);
}

TEST_F(EditorHost, ClosingInMidDragEndsTheGestureAndTheNextViewStartsClean) {
    window->resize(400, 300); // scale 1.25, the design 2.5 from the left
    window->move(210, 136);   // the knob's centre
    window->press(210, 136);
    window->frames();
    window->move(210, 110);
    window->frames();
    window.reset(); // removed and released with the button still held
    expect_one_gesture(edits.take(), slam);

    window = std::make_unique<Editor_window>(instance, 0, 0);
    RECT client;
    GetClientRect(window->editor, &client);
    EXPECT_EQ(client.right, 400) << "the view opens at the size the last one had";
    EXPECT_EQ(client.bottom, 300);
    window->move(210, 60);
    window->frames();
    window->release(210, 60);
    window->frames();
    EXPECT_TRUE(edits.take().empty()) << "no drag runs on in the new view";

    window->drag(210, 136, 210, 116);
    expect_one_gesture(edits.take(), slam);
}

TEST_F(EditorHost, AViewIsSafeInAnyOrderAndNeverShowsAGrip) {
    EXPECT_EQ(window->first_corner, white) << "no resize grip, not even in the first paint";

    Instance fresh{48000, 512};
    IPtr<IPlugView> spare = owned(fresh.controller->createView(ViewType::kEditor));
    ASSERT_TRUE(spare);
    ViewRect size;
    EXPECT_EQ(spare->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 316) << "a view never sized opens at the design size";
    EXPECT_EQ(size.getHeight(), 240);
    EXPECT_EQ(spare->removed(), kResultOk) << "removed without attached";
    EXPECT_EQ(spare->attached(nullptr, kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(GetWindow(window->host, GW_CHILD), window->editor) << "a refused view makes no window";
    EXPECT_EQ(spare->attached(window->host, kPlatformTypeHWND), kResultOk);
    EXPECT_EQ(spare->removed(), kResultOk);
    EXPECT_EQ(spare->removed(), kResultOk) << "removed twice";
    spare = nullptr;

    window->move(166, 109);
    window->press(166, 109);
    window->frames();
    window->move(166, 95);
    window->frames();
    window->view = nullptr; // the host's last release, without removed
    expect_one_gesture(edits.take(), slam);
    EXPECT_FALSE(IsWindow(window->editor)) << "the editor's window went with the view";
}

} // namespace
} // namespace pelmot_host
