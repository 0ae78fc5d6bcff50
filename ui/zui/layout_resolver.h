#pragma once

#include "ui/zui/environment.h"
#include "ui/zui/gestures.h"
#include "ui/zui/layout.h"
#include "ui/zui/layout_state.h"
#include "ui/zui/requests.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace zui {

/// Where a pop-over stands relative to its anchor.
enum class Popover_side : std::int32_t { left = 0, above = 1, right = 2, below = 3 };

struct Popover_layer {
    Popover_request request;
    Rect placement;
    Popover_side side = Popover_side::below;
    Element_layer layer;
};

struct Modal_layer {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Layout_function content;
    Rect rect;
    Element_layer layer;
};

struct Popover_placement {
    Rect placement;
    Popover_side side = Popover_side::below;
};

/// Runs the editor's interface once per frame: scales and centres the design in the window, lets the layers
/// take the pointer input topmost first, draws them bottom first with the frames of the open pop-over, hint
/// and modal, opens and closes the overlays that widgets asked for, and offers a resize grip where the host
/// format lets the plug-in resize its window. Made once per editor object; it survives the editor's windows.
/// [UI thread]
class Layout_resolver {
public:
    /// Points the Environment's layout state and request slots at this resolver; they stay valid while it
    /// exists.
    Layout_resolver(std::shared_ptr<Environment> environment, Layout_function root_layout,
                    Layout_state initial_state = {});
    Layout_resolver(const Layout_resolver&) = delete;
    Layout_resolver& operator=(const Layout_resolver&) = delete;
    ~Layout_resolver();

    /// One frame; debug outlines every placed rectangle in red. The same as update_frame, draw_frame when
    /// the frame has a canvas, and finish_frame.
    void run_frame(Frame_context& frame, bool debug = false);
    /// The frame's first part: layout, pointer input and the elements' updates, topmost layer first. With
    /// the frame's damage set, tells there what has to be drawn and whether the next frame is wanted.
    void update_frame(Frame_context& frame, bool debug = false);
    /// The layers bottom first with the overlays' frames, then the grip, onto the frame's canvas.
    void draw_frame(const Frame_context& frame);
    /// The overlays the frame asked to open or close.
    void finish_frame(Frame_context& frame);
    /// A frame must run though nothing new arrives: an overlay changed at the end of the last one.
    bool needs_frame() const { return _relaid || _rebuild; }

    /// The window size last chosen with the grip; starts at the design size.
    moxa::View_size stored_size() const { return _stored_size; }

    /// (Re)builds a layer from a layout function; the caller lays it out.
    void resolve(Element_layer& layer, const Layout_function& function);
    Popover_placement place_popover(const Popover_request& request, moxa::View_size window) const;
    void open_popover(const Popover_request& request, moxa::View_size window);
    void open_hint(const Popover_request& request, moxa::View_size window);
    void open_modal(const Modal_request& request, moxa::View_size window);
    void take_modal_request(moxa::View_size window);

    // What is open, for the editor and for tests.
    const std::optional<Popover_layer>& popover() const { return _popover; }
    const std::optional<Popover_layer>& hint() const { return _hint; }
    const std::optional<Modal_layer>& modal() const { return _modal; }
    const Element_layer& root() const { return _root; }

    /// The grip's minimum request: a quarter of the design size.
    moxa::View_size minimum_size() const;

    /// The shadow images of the open overlays (the modal's is the size of the window) are kept from frame to
    /// frame; each goes when its overlay closes. Drops them all, for a hidden editor: the next frame that
    /// draws an overlay paints its image again.
    void release_shadows();
    std::size_t shadow_bytes() const;

private:
    bool _grip_enabled() const;
    void _grip_moved(const moxa::Drag_recognizer::Info& info, bool ended);
    void _layout_for_size(moxa::View_size window);
    /// Places a pop-over or hint layer beside its anchor and lays out its content.
    void _open_layer(std::optional<Popover_layer>& layer, const Popover_request& request,
                     moxa::View_size window);
    void _draw_popover_frame(const Frame_context& frame, const Popover_layer& layer, bool hint);
    void _draw_modal_backdrop(const Frame_context& frame);
    void _draw_grip(const Frame_context& frame);
    void _release_closed_shadows();

    std::shared_ptr<Environment> _environment;
    Element_layer _root;
    Layout_function _root_layout;
    Layout_state _layout_state;
    Request_slot<Popover_request> _popover_slot;
    Request_slot<Popover_request> _hint_slot;
    Request_slot<Modal_request> _modal_slot;
    moxa::View_size _stored_size;
    moxa::View_size _last_size = {0, 0};
    bool _rebuild = false;
    std::optional<Popover_layer> _popover;
    std::optional<Popover_layer> _hint;
    std::optional<Modal_layer> _modal;
    moxa::Click_recognizer _popover_dismiss;
    moxa::Click_recognizer _hint_dismiss;
    moxa::Click_recognizer _modal_dismiss;
    moxa::Drag_recognizer _grip;
    Rect _content;
    bool _dismissing = false;
    bool _debug = false;
    // Carried from one part of the frame to the next.
    bool _frame_open = false;
    bool _modal_at_start = false;
    bool _grip_shown = false;
    bool _relaid = false;          // overlays changed at the end of the last frame
    std::int64_t _dwell_until = 0; // steady-clock ns: a hint may still open until then
    struct Shadow_cache;
    std::unique_ptr<Shadow_cache> _shadows;
};

} // namespace zui
