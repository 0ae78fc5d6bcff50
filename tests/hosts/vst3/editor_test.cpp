// The editor through the built module, as a workstation shows it: real window messages in, the
// host's edit calls and the painted pixels out. Positions are those of the 316 x 240 design.

#include "tests/hosts/vst3/editor_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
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

/// Where a second editor window stands, clear of the first.
constexpr int beside = 400;

/// The editor's range of sizes: a quarter of the design at least, 7,680 each way at most.
constexpr int32 least_width = 79, least_height = 60, greatest_side = 7680;
/// The ends of a rectangle's 32-bit coordinates.
constexpr int32 low = std::numeric_limits<int32>::min(), high = std::numeric_limits<int32>::max();

/// The process's windows of the editor's class, wherever they are: under a host's window or left on the
/// desktop.
int editor_windows(HWND known_editor) {
    struct Search {
        wchar_t class_name[256] = {};
        int count = 0;
    } search;
    GetClassNameW(known_editor, search.class_name, 256);
    static const WNDENUMPROC count = [](HWND w, LPARAM p) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(p);
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        wchar_t name[256] = {};
        GetClassNameW(w, name, 256);
        if (process == GetCurrentProcessId() && std::wstring(name) == s.class_name)
            ++s.count;
        return TRUE;
    };
    EnumWindows(
        [](HWND top, LPARAM p) -> BOOL {
            count(top, p);
            EnumChildWindows(top, count, p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

/// A host's frame that counts its references, and every call that reaches it after the host freed it.
class Counted_frame : public IPlugFrame {
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override {
        late_calls += freed;
        return ++references;
    }
    uint32 PLUGIN_API release() override {
        late_calls += freed;
        return --references;
    }
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override {
        late_calls += freed;
        return kResultOk;
    }
    uint32 references = 1; ///< the host's own
    bool freed = false;
    int late_calls = 0;
};

std::string text(const ViewRect& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + "}";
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

    /// The window shows the editor, and a real click on its power button switches the instance.
    void expect_live(Editor_window& w) {
        w.frames();
        EXPECT_EQ(w.pixel(20, 100), panel) << "the editor is drawn";
        w.click(200, 40);
        expect_one_gesture(edits.take(), enabled);
        EXPECT_EQ(value(enabled), 0.0);
        w.click(200, 40);
        edits.take();
        EXPECT_EQ(value(enabled), 1.0);
    }
    /// The window shows a plain background, and a click there reaches nothing.
    void expect_plain(Editor_window& w) {
        w.frames();
        EXPECT_EQ(w.pixel(20, 100), white);
        EXPECT_EQ(w.pixel(200, 40), white);
        w.click(200, 40);
        w.frames();
        EXPECT_TRUE(edits.take().empty());
        EXPECT_EQ(value(enabled), 1.0);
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

TEST_F(EditorHost, OfTwoViewsTheNewestShowsTheEditorAndAViewLeftAloneAlwaysDoes) {
    // A host that re-docks makes the new view before it removes the old one, here in mid-drag.
    window->move(166, 109);
    window->press(166, 109);
    window->frames();
    window->move(166, 95);
    window->frames();
    auto newer = std::make_unique<Editor_window>(instance, 316, 240, beside);
    expect_one_gesture(edits.take(), slam);
    window->release(166, 95);
    window->frames();
    EXPECT_TRUE(edits.take().empty()) << "the drag ended with the view that gave the editor up";
    {
        SCOPED_TRACE("both attached");
        expect_live(*newer);
        expect_plain(*window);
    }
    {
        SCOPED_TRACE("the newest removed: the older one takes the editor back");
        newer.reset();
        expect_live(*window);
    }
    {
        SCOPED_TRACE("created before the other was removed");
        newer = std::make_unique<Editor_window>(instance, 316, 240, beside);
        window.reset();
        expect_live(*newer);
    }
    {
        SCOPED_TRACE("removed before the other was created");
        newer.reset();
        window = std::make_unique<Editor_window>(instance);
        expect_live(*window);
    }
}

TEST_F(EditorHost, OnlyAUsableSizeIsKeptAndEveryLaterViewOpensAtIt) {
    struct Case {
        const char* what;
        ViewRect size;
        int32 kept_width;
        int32 kept_height;
    };
    // In order: each size that is not kept leaves the one before.
    const Case cases[] = {
        {"usable", {0, 0, 400, 300}, 400, 300},
        {"minimised", {0, 0, 0, 0}, 400, 300},
        {"negative", {0, 0, -50, -50}, 400, 300},
        {"narrower than the least", {10, 10, 10 + least_width - 1, 310}, 400, 300},
        {"the least", {10, 10, 10 + least_width, 10 + least_height}, least_width, least_height},
        {"larger than every screen", {0, 0, 20000, 20000}, greatest_side, greatest_side},
        {"back to usable", {0, 0, 400, 300}, 400, 300},
        {"sides beyond 32 bits", {low, low, high, high}, greatest_side, greatest_side},
        {"sides beyond 32 bits, backwards", {high, high, low, low}, greatest_side, greatest_side},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(window->view->onSize(&c.size), kResultOk);
        ViewRect answered;
        window->view->getSize(&answered);
        EXPECT_EQ(answered.getWidth(), c.kept_width);
        EXPECT_EQ(answered.getHeight(), c.kept_height);
        IPtr<IPlugView> later = owned(instance.controller->createView(ViewType::kEditor));
        later->getSize(&answered);
        EXPECT_EQ(answered.getWidth(), c.kept_width) << "what a later view opens at";
        EXPECT_EQ(answered.getHeight(), c.kept_height);
        RECT client;
        GetClientRect(window->editor, &client);
        EXPECT_LE(client.right, greatest_side) << "the window keeps to the range too";
        EXPECT_LE(client.bottom, greatest_side);
    }

    // Minimised, closed and opened again: the editor comes back at the last usable size.
    ViewRect size{0, 0, 400, 300};
    window->view->onSize(&size);
    size = {0, 0, 0, 0};
    window->view->onSize(&size);
    window = std::make_unique<Editor_window>(instance, 0, 0);
    RECT client;
    GetClientRect(window->editor, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(window->pixel(6, 6), white) << "and draws";
}

TEST_F(EditorHost, TheSizeConstraintBringsEveryRectangleIntoTheEditorsRange) {
    const struct {
        const char* what;
        ViewRect asked;
        ViewRect given;
    } cases[] = {
        {"in range", {10, 20, 410, 320}, {10, 20, 410, 320}},
        {"empty", {0, 0, 0, 0}, {0, 0, least_width, least_height}},
        {"negative", {100, 100, 50, 50}, {100, 100, 100 + least_width, 100 + least_height}},
        {"larger than every screen", {5, 5, 20005, 20005}, {5, 5, 5 + greatest_side, 5 + greatest_side}},
        {"the whole 32-bit plane",
         {low, low, high, high},
         {low, low, low + greatest_side, low + greatest_side}},
        {"at the 32-bit edge",
         {high - 10, high - 10, high, high},
         {high - least_width, high - least_height, high, high}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRect r = c.asked;
        EXPECT_EQ(window->view->checkSizeConstraint(&r), kResultTrue);
        EXPECT_EQ(text(r), text(c.given));
    }
    EXPECT_NE(window->view->checkSizeConstraint(nullptr), kResultTrue);
}

TEST_F(EditorHost, ANullFrameLetsGoOfTheHostsFrame) {
    Counted_frame frame;
    EXPECT_EQ(window->view->setFrame(&frame), kResultOk);
    EXPECT_EQ(frame.references, 2u);
    // As the SDK's own hosts close a view: a null frame, removed(), and their frame may be freed between.
    EXPECT_EQ(window->view->setFrame(nullptr), kResultOk);
    EXPECT_EQ(frame.references, 1u) << "the view let go of it";
    frame.freed = true;
    window.reset(); // removed() and the host's last release
    EXPECT_EQ(frame.late_calls, 0) << "nothing reached the frame after it was freed";
}

TEST_F(EditorHost, AParentThatIsNoWindowIsRefusedAndLeavesNoWindow) {
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    const struct {
        const char* what;
        void* parent;
    } cases[] = {
        {"a destroyed window", gone},
        {"a made-up handle", reinterpret_cast<void*>(std::uintptr_t{0x7ead0c4})},
    };
    IPtr<IPlugView> view = owned(instance.controller->createView(ViewType::kEditor));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(view->attached(c.parent, kPlatformTypeHWND), kResultFalse);
        window->frames();
        EXPECT_EQ(editor_windows(window->editor), 1) << "only the fixture's";
    }
    EXPECT_EQ(window->pixel(20, 100), panel) << "the attached view keeps the editor";

    // The refused view is ready for a real window.
    moxa::test::Host_window host;
    EXPECT_EQ(view->attached(host.get(), kPlatformTypeHWND), kResultOk);
    EXPECT_EQ(editor_windows(window->editor), 2);
    HWND child = GetWindow(host.get(), GW_CHILD);
    ASSERT_NE(child, nullptr);
    wchar_t ours[256] = {}, theirs[256] = {};
    GetClassNameW(window->editor, ours, 256);
    GetClassNameW(child, theirs, 256);
    EXPECT_EQ(std::wstring(theirs), std::wstring(ours)) << "the editor is in the host's window";
    EXPECT_EQ(view->removed(), kResultOk);
}

} // namespace
} // namespace pelmot_host
