#pragma once
// The editor as a VST3 plug-in view: owns the editor's window while the host has it attached.

#include <memory>
#include <optional>

#include "core/edit_history.h"
#include "core/task_manager.h"
#include "core/ui_action.h"
#include "formats/common/editor_session.h"
#include "platform/win/platform_view.h"
#include "pluginterfaces/base/smartpointer.h"
#include "public.sdk/source/common/pluginview.h"
#include "ui/editor/plug_editor.h"

namespace moxa {

class Vst3_controller;

/// Made only by Vst3_controller::createView. [UI thread], except the dark-mode event.
/// Of several views of one instance attached at once, the newest shows the editor and the others a plain
/// background; a host that re-docks attaches the new view before it removes the old one.
class Vst3_view : public Steinberg::CPluginView {
public:
    Vst3_view(Vst3_controller* controller, Plug_editor* editor, Ui_receiver receiver, Task_manager* tasks);
    /// A view released while still attached is closed first.
    ~Vst3_view() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel(float distance) override;
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    /// Brings the rectangle into the editor's range of sizes; a null one is refused.
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* proposed) override;

    /// The draw callback of the window's delegate. [UI thread, inside WM_PAINT]
    void on_frame(View_context& view);

    Save_model make_save_model() const;

private:
    /// Shows the editor in this view's window, with the host's values as they are now.
    void _take_editor();
    /// Hides the editor and ends the gestures the host saw begin in this view; nothing when it shows none.
    void _release_editor();
    /// The view is detached: no editor, no window, and no longer among the bridge's views.
    void _close();
    /// After a view went: the newest one left takes the editor.
    void _hand_editor_on();
    /// The frame of a view that does not show the editor.
    void _draw_background(View_context& view);

    /// Counted, as the host's references may go first; the editor and the task manager are its own.
    Steinberg::IPtr<Vst3_controller> _controller;
    Editor_session _session;
    Plug_editor* _editor;
    Task_manager* _tasks;
    State_adapter _state_adapter;
    std::shared_ptr<View_delegate> _delegate;
    std::unique_ptr<Platform_view> _platform_view;
    bool _shows_editor = false;
    /// What the window shows while a newer view has the editor.
    struct Background {
        View_size size;
        bool dark = false;
        bool operator==(const Background&) const = default;
    };
    std::optional<Background> _background;
};

} // namespace moxa
