#pragma once
// The plug-in's editor opened as a workstation opens it: the view attached to a top-level window of
// this thread, painted by its own frame clock, and driven with real window messages.

#include "tests/hosts/pointer_drive.h"
#include "tests/hosts/vst3/vst3_test_host.h"

#include "pluginterfaces/gui/iplugview.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pelmot_host {

/// One edit call the controller made to the host.
struct Edit_call {
    enum Kind { begin, perform, end } kind;
    ParamID id;
    ParamValue value;
};

/// Records the edit calls; any thread.
class Edit_recorder : public U::ImplementsNonDestroyable<U::Directly<IComponentHandler>> {
public:
    tresult PLUGIN_API beginEdit(ParamID id) override { return _add({Edit_call::begin, id, 0}); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override {
        return _add({Edit_call::perform, id, v});
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return _add({Edit_call::end, id, 0}); }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    std::vector<Edit_call> take();
    std::size_t count();

private:
    tresult _add(Edit_call call);
    std::mutex _mutex;
    std::vector<Edit_call> _calls;
};

class Editor_window {
public:
    /// Opens the instance's editor in a window whose client area is width x height; with a width of 0 at
    /// the size the view asks for. The window's left edge is at `left` on the screen.
    explicit Editor_window(Instance& instance, int width = 316, int height = 240, int left = 0);
    /// removed(), then the host's last release.
    ~Editor_window();

    /// Handles this thread's messages until done() holds; false after the deadline.
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds deadline = std::chrono::seconds(10));
    /// Until the editor window has run n more frames.
    bool frames(int n = 2);
    /// The paints the editor window has taken from the queue so far.
    long painted() const { return _drive.painted(); }

    // Mouse messages to the editor window, at client coordinates.
    void press(int x, int y, bool right = false);
    void release(int x, int y, bool right = false);
    void move(int x, int y);
    void click(int x, int y, bool right = false);
    void double_click(int x, int y);
    /// A press, moves in steps to (x1, y1) and a release, with frames between.
    void drag(int x0, int y0, int x1, int y1, bool shift = false);
    void set_shift(bool held);

    /// The host resizes the view and its window.
    void resize(int width, int height);
    /// The colour at a client pixel of the editor window as last painted, 0xRRGGBB.
    std::uint32_t pixel(int x, int y);

    IPtr<IPlugView> view;
    /// The bottom-right corner of the first paint, where a resizable view has its grip.
    std::uint32_t first_corner = 0;
    HWND host = nullptr;
    HWND editor = nullptr;

private:
    // Constructed before the window shows and destroyed after it is gone.
    Pointer_drive _drive;
};

/// The settings file of the product under the given APPDATA folder.
std::string settings_json(const std::string& appdata);

} // namespace pelmot_host
