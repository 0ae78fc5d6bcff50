/*
 * Runs one window's user interface: a root layout with at most one modal, one hint and one popover
 * above it. Each frame passes through update_frame (pending state, layout, events from the topmost
 * layer down), draw_frame (bottom up) and finish_frame, in that order. Widgets ask for overlays by
 * filling slots that the shared Environment points to, and finish_frame empties the slots once
 * updating and drawing are over, so a request replaces no tree that is still in use. Positions are
 * kept in layout units and multiplied by the frame's pixel scale only when drawn. Panels with
 * large shadows are painted into cached images, which are dropped when their overlay closes.
 */
#include "ui/zui/layout_resolver.h"

#include "ui/zui/drawing.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkImage.h"
#include "include/core/SkRRect.h"
#include "include/core/SkSurface.h"
#include "include/effects/SkCornerPathEffect.h"
#include "include/effects/SkImageFilters.h"

#include <algorithm>
#include <cmath>

namespace zui {

namespace {

// From the anchor and from the window's edge; layout units, whatever the scale.
constexpr double popover_distance = 10;
// Handed to the blur as it stands, with neither the layout scale nor the pixel scale applied.
constexpr float shadow_sigma = 40;
// The side of the square that takes the drag, in layout units; _draw_grip has its own measures for
// what is seen.
constexpr std::int32_t grip_size = 14;

// Goes by the numeric value of the format, so renumbering that enum would change which formats get
// a grip.
bool grip_format(const moxa::Edit_context& context) {
    const auto code = static_cast<std::int32_t>(context.format);
    return code == 0 || code == 1;
}

/// A pop-over's position along one axis of the window: one that leaves the window moves in to the margin
/// on that side, or as far as the window lets it where the margin does not fit.
float keep_inside(float position, double size, double window) {
    double p = position;
    // Only a position that leaves the window moves: 5 stays 5 although it is inside the margin.
    // With a window of 400 and a size of 100, 350 becomes 400 - 100 - 10 = 290.
    if (p < 0)
        p = popover_distance;
    else if (p + size > window)
        p = window - size - popover_distance;
    // Where the margin does not fit the clamp wins: a size of 395 in a window of 400 moved to 10
    // ends at 5. The inner max keeps the upper bound at 0 for a box larger than the window, since
    // std::clamp needs its bounds in order.
    return static_cast<float>(std::clamp(p, 0.0, std::max(window - size, 0.0)));
}

SkColor black(std::uint8_t alpha) {
    return SkColorSetARGB(alpha, 0, 0, 0);
}

/// An image painted once for each key and drawn again while the key stays the same.
template <class Key>
struct Cached_image {
    Key key;
    sk_sp<SkImage> image;

    /// The image for `wanted`; when the key changed, `paint` draws it anew into a width × height raster.
    /// Null when no raster could be made (the next call tries again).
    template <class Paint>
    const sk_sp<SkImage>& get(const Key& wanted, std::int32_t width, std::int32_t height,
                              const Paint& paint) {
        // The null test comes first, so a default key is never taken for a painted image, and
        // resetting the image alone is enough to force a repaint.
        if (!image || !(wanted == key)) {
            // Dropped before the new raster is made, so the cache does not hold two images at once
            // and a failed raster leaves null, not a picture that belongs to the old key.
            image.reset();
            key = wanted;
            if (auto surface = SkSurface::MakeRasterN32Premul(width, height)) {
                paint(*surface->getCanvas());
                image = surface->makeImageSnapshot();
            }
        }
        // A reference to the member: it holds only until the next call or reset.
        return image;
    }
};

/// The drop shadow of a panel is the costly part of a frame; it is drawn into an image once for each size,
/// position within a pixel and colour, and that image is drawn in later frames.
struct Shadowed_panel {
    // Holds everything the pixels depend on except the whole-pixel position, so a panel moved by
    // whole pixels reuses its image.
    struct Key {
        std::int32_t width = 0;
        std::int32_t height = 0;
        float fraction_x = 0;
        float fraction_y = 0;
        float radius = 0;
        SkColor fill = 0;
        SkColor shadow = 0;
        bool operator==(const Key&) const = default;
    };
    Cached_image<Key> cache;

    void draw(SkCanvas& canvas, const SkRect& rect, float radius, SkColor fill, SkColor shadow) {
        // A Gaussian blur has all but faded out three sigmas away, here 120 pixels; a smaller
        // margin would cut the shadow off with a visible edge.
        const float margin = std::ceil(3 * shadow_sigma);
        const float left = std::floor(rect.left());
        const float top = std::floor(rect.top());
        // For a panel from 10.25 to 110.5 across, left is 10, the width is ceil(110.5 - 10 + 240)
        // = 341 and the fraction is 0.25.
        const Key wanted{
            .width = static_cast<std::int32_t>(std::ceil(rect.right() - left + 2 * margin)),
            .height = static_cast<std::int32_t>(std::ceil(rect.bottom() - top + 2 * margin)),
            .fraction_x = rect.left() - left,
            .fraction_y = rect.top() - top,
            .radius = radius,
            .fill = fill,
            .shadow = shadow,
        };
        if (wanted.width <= 0 || wanted.height <= 0)
            return;
        const auto& image = cache.get(wanted, wanted.width, wanted.height, [&](SkCanvas& c) {
            c.clear(SK_ColorTRANSPARENT);
            // The fraction is painted into the image so that the image itself can be drawn at
            // whole pixels: with left 10 and fraction 0.25 it is drawn at -110, and the panel
            // inside it at 120.25 lands on 10.25.
            c.translate(margin + wanted.fraction_x, margin + wanted.fraction_y);
            c.drawPath(SkPath::Rect(SkRect::MakeWH(rect.width(), rect.height())),
                       panel_paint(radius, fill, shadow));
        });
        if (image)
            canvas.drawImage(image, left - margin, top - margin);
    }

    /// Antialiased fill and hairline stroke with rounded corners and, when shadow is not 0, a drop shadow.
    static SkPaint panel_paint(float radius, SkColor fill, SkColor shadow) {
        // Shared by the cached panels, the arrow and the patch over the arrow's base, so that
        // their edges and fill match.
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setStyle(SkPaint::kStrokeAndFill_Style);
        paint.setStrokeWidth(0);
        paint.setColor(fill);
        // The effect rounds the corners of whatever path is drawn, which is why callers pass a
        // plain rectangle. The arrow asks for radius 0 and keeps its own outline.
        if (radius > 0)
            paint.setPathEffect(SkCornerPathEffect::Make(radius));
        if (shadow != 0)
            paint.setImageFilter(
                SkImageFilters::DropShadow(0, 0, shadow_sigma, shadow_sigma, shadow, nullptr));
        return paint;
    }
};

/// The modal's backdrop and its shadowed panel as one window-sized image, made again only when the window,
/// the panel or a colour changes: drawing one image costs less than filling the window and then blending
/// the shadow's image over it, and gives the same pixels.
struct Modal_backdrop {
    struct Key {
        std::int32_t width = 0;
        std::int32_t height = 0;
        SkRect panel = SkRect::MakeEmpty();
        float radius = 0;
        SkColor backdrop = 0;
        SkColor fill = 0;
        SkColor shadow = 0;
        bool operator==(const Key&) const = default;
    };
    Cached_image<Key> cache;

    void draw(SkCanvas& canvas, const Key& wanted) {
        if (wanted.width <= 0 || wanted.height <= 0)
            return;
        const auto& image = cache.get(wanted, wanted.width, wanted.height, [&](SkCanvas& c) {
            // Clearing replaces pixels instead of blending, so a translucent backdrop keeps its
            // alpha in the image and is blended with the root only when the image is drawn.
            c.clear(wanted.backdrop);
            c.drawPath(SkPath::Rect(wanted.panel),
                       Shadowed_panel::panel_paint(wanted.radius, wanted.fill, wanted.shadow));
        });
        if (image)
            canvas.drawImage(image, 0, 0);
    }
};

// Records without an element are outlined too, as far as the layer was laid out with _debug set,
// because the layouts pass !_debug as drop_empty.
void draw_outlines(SkCanvas& canvas, const Element_layer& layer, double ps) {
    SkPaint paint;
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setColor(0xFFFF0000);
    for (const Placed_element& p : layer.placed)
        canvas.drawRect(to_pixels(p.bounds, ps), paint);
}

} // namespace

// One cache for each kind of overlay, so that each image can be released when its own overlay
// closes.
struct Layout_resolver::Shadow_cache {
    Shadowed_panel popover;
    Shadowed_panel hint;
    Modal_backdrop modal;
};

// The recognizers' callbacks capture this and the environment receives pointers to members, so the
// object has to stay at its address for as long as it lives.
Layout_resolver::Layout_resolver(std::shared_ptr<Environment> environment, Layout_function root_layout,
                                 Layout_state initial_state)
    : _environment(std::move(environment)), _root_layout(std::move(root_layout)),
      _layout_state(std::move(initial_state)),
      _popover_dismiss({.began =
                            [this](const moxa::Click_recognizer::Info& click) {
                                // A press outside the panel closes it at once, during
                                // update_frame, which then notes it in _dismissing. The area
                                // watched is _content, set in _layout_for_size.
                                if (_popover && !contains(_popover->placement, click.x, click.y))
                                    _popover.reset();
                            }},
                       {.button = moxa::Mouse_button::left, .count = 1, .consume = true}),
      _hint_dismiss({.began =
                         [this](const moxa::Click_recognizer::Info& click) {
                             if (_hint && !contains(_hint->placement, click.x, click.y))
                                 _hint.reset();
                         }},
                    {.button = moxa::Mouse_button::left, .count = 1, .consume = true}),
      _modal_dismiss({.began =
                          [this](const moxa::Click_recognizer::Info& click) {
                              // Goes through the slot, unlike the popover and the hint: the modal
                              // stays in place for the rest of the update and the drawing, and
                              // take_modal_request deals with the request afterwards.
                              if (_modal && !contains(_modal->rect, click.x, click.y))
                                  request_close(&_modal_slot);
                          }},
                     {.button = moxa::Mouse_button::left, .count = 1, .consume = true}),
      _grip({.began = [this](const moxa::Drag_recognizer::Info& info) { _grip_moved(info, false); },
             .changed = [this](const moxa::Drag_recognizer::Info& info) { _grip_moved(info, false); },
             .ended = [this](const moxa::Drag_recognizer::Info& info) { _grip_moved(info, true); }},
            {.consume = true, .cancel_on_bounds = false}),
      _shadows(std::make_unique<Shadow_cache>()) {
    // Only builds the tree. The bounds come with the first layout, in update_frame, when the
    // window's size is known.
    resolve(_root, _root_layout);
    _environment->layout_state = &_layout_state;
    _environment->modal_slot = &_modal_slot;
    _environment->popover_slot = &_popover_slot;
    _environment->hint_slot = &_hint_slot;
    // The size that the first grip drag counts from.
    _stored_size = _environment->design_size;
}

Layout_resolver::~Layout_resolver() {
    // The widgets go first: their callbacks may point at the slots.
    _modal.reset();
    _hint.reset();
    _popover.reset();
    _root.clear();
    // The environment is shared and may outlive this object. Its pointers are cleared only while
    // they are still the ones set here, so those of another resolver that has taken over are left
    // alone.
    if (_environment->layout_state == &_layout_state) {
        _environment->layout_state = nullptr;
        _environment->modal_slot = nullptr;
        _environment->popover_slot = nullptr;
        _environment->hint_slot = nullptr;
    }
}

// Counts four bytes a pixel for the images held now: a panel image of 341 by 341 counts as 465,124
// bytes. Closed overlays count nothing once finish_frame has released their images.
std::size_t Layout_resolver::shadow_bytes() const {
    std::size_t bytes = 0;
    for (const sk_sp<SkImage>* image :
         {&_shadows->popover.cache.image, &_shadows->hint.cache.image, &_shadows->modal.cache.image})
        if (*image)
            bytes += (*image)->imageInfo().computeMinByteSize();
    return bytes;
}

// Integer division, so a design width of 810 gives 202.
moxa::View_size Layout_resolver::minimum_size() const {
    return {_environment->design_size.width / 4, _environment->design_size.height / 4};
}

bool Layout_resolver::_grip_enabled() const {
    return grip_format(_environment->edit_context);
}

void Layout_resolver::_grip_moved(const moxa::Drag_recognizer::Info& info, bool ended) {
    // A size of zero or less would leave the user nothing to grab; a quarter of the design is the least.
    const moxa::View_size least = minimum_size();
    // The offset is measured from where the drag began, so it is added to the size stored before
    // the drag. Updating _stored_size on every move would count the earlier movement again. With
    // 800 stored, a start at 790 and the pointer at 850, the width is 860.
    const moxa::View_size size{
        std::max(static_cast<std::int32_t>(std::trunc(info.x - info.start_x + _stored_size.width)),
                 least.width),
        std::max(static_cast<std::int32_t>(std::trunc(info.y - info.start_y + _stored_size.height)),
                 least.height),
    };
    // This only asks for a size; the layout follows when a later frame arrives with the new window
    // size.
    moxa::push_action(_environment->edit_context, moxa::Request_resize{size.width, size.height});
    if (ended)
        _stored_size = size;
}

// Clears the layer first, so the old elements are gone before the function makes new ones in the
// same store. A layout must follow before the layer is used, since the placement is lost as well.
// An empty function leaves the cleared tree.
void Layout_resolver::resolve(Element_layer& layer, const Layout_function& function) {
    layer.clear();
    if (function)
        layer.root = function(Layout_context{&layer, &_layout_state});
    pass_environment(layer.root, _environment);
}

Popover_placement Layout_resolver::place_popover(const Popover_request& request,
                                                 moxa::View_size window) const {
    const double s = _environment->scale;
    // Cut to whole units: a width of 101 at scale 1.5 gives 151.
    const double w = static_cast<std::int32_t>(request.width * s);
    const double h = static_cast<std::int32_t>(request.height * s);
    const Rect& a = request.anchor;
    const double win_w = window.width;
    const double win_h = window.height;
    // Starts centred over the anchor; a side that fits then replaces one coordinate and leaves the
    // other centred. When no side fits, both stay centred, the box covers the anchor and the side
    // is still reported as below.
    float x = static_cast<float>(a.x + (a.w - w) * 0.5);
    float y = static_cast<float>(a.y + (a.h - h) * 0.5);
    Popover_side side = Popover_side::below;
    // A side fits when the box and its distance from the anchor both do.
    if (win_h - (a.y + a.h) >= h + popover_distance) {
        // For example, with a window height of 400, an anchor at y 300 of height 20 and a box
        // height of 100, below has 80 of the 110 needed, so the box goes above, at 300 - 100 - 10
        // = 190.
        y = static_cast<float>(a.y + a.h + popover_distance);
    } else if (a.y >= h + popover_distance) {
        side = Popover_side::above;
        y = static_cast<float>(a.y - h - popover_distance);
    } else if (a.x >= w + popover_distance) {
        side = Popover_side::left;
        x = static_cast<float>(a.x - w - popover_distance);
    } else if (win_w - (a.x + a.w) >= w + popover_distance) {
        side = Popover_side::right;
        x = static_cast<float>(a.x + a.w + popover_distance);
    }
    // Moves the box along the anchor when centring pushed it over the window's edge; the arrow is
    // drawn from the anchor's centre and does not move with it.
    x = keep_inside(x, w, win_w);
    y = keep_inside(y, h, win_h);
    return {{x, y, w, h}, side};
}

void Layout_resolver::open_popover(const Popover_request& request, moxa::View_size window) {
    // _dismissing is still set from this frame's update, so a press that closes an overlay cannot
    // also open a popover, for instance through the button that opened the first one.
    if (_hint || _dismissing)
        return;
    // Makes the next update_frame cancel the pointers still held down and update the root once
    // more despite the popover, so that its widgets see the cancel.
    _rebuild = true;
    _open_layer(_popover, request, window);
}

// Leaves _rebuild alone: the root goes on receiving events beneath a hint, so no held pointer has
// to be cancelled.
void Layout_resolver::open_hint(const Popover_request& request, moxa::View_size window) {
    if (_popover || _dismissing)
        return;
    _open_layer(_hint, request, window);
}

void Layout_resolver::_open_layer(std::optional<Popover_layer>& layer, const Popover_request& request,
                                  moxa::View_size window) {
    const Popover_placement placed = place_popover(request, window);
    // An overlay already open is reused, with its request, placement and tree replaced. The
    // request is kept because drawing the arrow needs its anchor.
    if (!layer)
        layer.emplace();
    layer->request = request;
    layer->placement = placed.placement;
    layer->side = placed.side;
    resolve(layer->layer, request.content);
    layer->layer.layout(placed.placement, _environment->scale, !_debug);
}

void Layout_resolver::open_modal(const Modal_request& request, moxa::View_size window) {
    _rebuild = true;
    const double s = _environment->scale;
    const double w = request.width * s;
    const double h = request.height * s;
    if (!_modal)
        _modal.emplace();
    // The size is kept unscaled and the content function is kept too, because a later resize or
    // change of layout state lays out or builds the modal again from them.
    _modal->width = request.width;
    _modal->height = request.height;
    _modal->content = request.content;
    // Centred in the window: a width of 300 at scale 1.5 is 450, which in a window of 1000 starts
    // at 275.
    _modal->rect = {(window.width - w) * 0.5, (window.height - h) * 0.5, w, h};
    resolve(_modal->layer, _modal->content);
    _modal->layer.layout(_modal->rect, s, !_debug);
}

void Layout_resolver::take_modal_request(moxa::View_size window) {
    if (!_modal_slot)
        return;
    auto request = std::move(*_modal_slot);
    // Emptied before the request is carried out, so a request made while the content is being
    // built stays for a later frame and is not wiped.
    _modal_slot.reset();
    if (auto* open = std::get_if<Modal_request>(&request))
        open_modal(*open, window);
    else
        _modal.reset();
}

void Layout_resolver::_layout_for_size(moxa::View_size window) {
    const double w = window.width;
    const double h = window.height;
    const moxa::View_size design = _environment->design_size;
    // The smaller ratio, so that the whole design fits and the other axis is left with equal bars.
    // A design of 800 by 600 in a window of 1000 by 600 gets scale 1 and starts at x 100.
    const double s = std::min(h / design.height, w / design.width);
    _environment->scale = s;
    const double cw = design.width * s;
    const double ch = design.height * s;
    _content = h / design.height > w / design.width ? Rect{0, (h - ch) * 0.5, cw, ch}
                                                    : Rect{(w - cw) * 0.5, 0, cw, ch};
    _root.layout(_content, s, !_debug);
    _last_size = window;
    // Their anchors are rectangles of the previous layout and mean nothing in the new one, so they
    // close. The modal depends only on the window and is placed again with its tree intact.
    _popover.reset();
    _hint.reset();
    if (_modal) {
        const double mw = _modal->width * s;
        const double mh = _modal->height * s;
        _modal->rect = {(w - mw) * 0.5, (h - mh) * 0.5, mw, mh};
        _modal->layer.layout(_modal->rect, s, !_debug);
    }
    _popover_dismiss.set_bounds(_content);
    _hint_dismiss.set_bounds(_content);
    _modal_dismiss.set_bounds(_content);
}

// Without a canvas the frame still handles events and requests. Code that calls the three steps
// itself must keep this order.
void Layout_resolver::run_frame(Frame_context& frame, bool debug) {
    update_frame(frame, debug);
    if (frame.canvas)
        draw_frame(frame);
    finish_frame(frame);
}

void Layout_resolver::update_frame(Frame_context& frame, bool debug) {
    const moxa::View_size window = frame.size;
    // Remembered for draw_frame and finish_frame, which then do nothing either; requests wait in
    // their slots until a frame has area.
    _frame_open = window.width > 0 && window.height > 0;
    // A window without area has nothing to lay out or draw.
    if (!_frame_open)
        return;
    _debug = debug;
    Frame_damage* damage = frame.damage;
    // What the last frame opened or closed is drawn in this one.
    if (damage && (_relaid || _rebuild))
        damage->add_all();
    _relaid = false;

    // While a popover or modal is open the root is not normally updated, so a widget held down
    // there would miss the release. The cancels are added behind the events that came with the
    // frame.
    if (_rebuild)
        for (const moxa::Pressed_pointer& p : frame.input.pressed)
            frame.input.events.push_back({moxa::Pointer_cancel{p.x, p.y}, p.pointer_id, false});

    bool re_resolved = false;
    // Trees are replaced here, before any layer handles an event. The popover and the hint are not
    // rebuilt, since the layout that follows closes them.
    if (_layout_state.apply_pending()) {
        resolve(_root, _root_layout);
        if (_modal)
            resolve(_modal->layer, _modal->content);
        re_resolved = true;
    }

    // Freshly resolved trees have no placement, so they are laid out even when the size is
    // unchanged.
    if (!(window == _last_size) || re_resolved) {
        _layout_for_size(window);
        if (damage)
            damage->add_all();
    }

    // The format arrives with the editor's show, perhaps after the first layout; the grip follows it.
    _grip_shown = _grip_enabled();
    // Handles the events before every layer. In a window of 400 by 300 its square starts at (386,
    // 286).
    if (_grip_shown) {
        _grip.set_bounds({static_cast<double>(window.width - grip_size),
                          static_cast<double>(window.height - grip_size), grip_size, grip_size});
        _grip.handle_events(frame.input);
    }

    // A hint shows once the pointer has rested long enough after its last move; until then the frames
    // go on, though nothing is drawn.
    if (!frame.input.events.empty())
        _dwell_until = frame.input.time + moxa::Dwell_recognizer::dwell_ns;
    if (damage && frame.input.time < _dwell_until)
        damage->keep_running();

    // From here the layers are updated from the top down, the reverse of the order in draw_frame.
    // _dismissing ends up true when a hint or popover open at this point has been closed, and
    // finish_frame reads it through the open functions.
    _dismissing = false;
    _modal_at_start = _modal.has_value();
    const bool overlay_at_start = _popover.has_value() || _hint.has_value();
    if (_modal) {
        _modal->layer.update(frame);
        _modal_dismiss.handle_events(frame.input);
    }
    if (_hint) {
        _hint->layer.update(frame);
        _hint_dismiss.handle_events(frame.input);
        _dismissing = !_hint;
    }
    if (_popover) {
        _popover->layer.update(frame);
        _popover_dismiss.handle_events(frame.input);
        _dismissing = _dismissing || !_popover;
    }
    // An overlay closed by a press is already missing from this frame's drawing, so the whole
    // window is damaged now and not in the next frame.
    if (damage && overlay_at_start != (_popover.has_value() || _hint.has_value()))
        damage->add_all();
    // A modal or popover holds events back from the root; a hint does not. A new tree or a pending
    // cancel has to reach the root even so. _popover is tested after its dismissal, so the root is
    // updated again in the very frame that closes it.
    if ((!_modal_at_start && !_popover) || re_resolved || _rebuild)
        _root.update(frame);
    // Cleared last, because the tests above need it; finish_frame may set it again for the next
    // frame.
    _rebuild = false;
}

void Layout_resolver::draw_frame(const Frame_context& frame) {
    if (!_frame_open || !frame.canvas)
        return;
    SkCanvas& canvas = *frame.canvas;
    const double ps = frame.pixel_scale;
    _root.draw(frame);
    if (_debug)
        draw_outlines(canvas, _root, ps);
    if (_popover) {
        _draw_popover_frame(frame, *_popover, false);
        _popover->layer.draw(frame);
        if (_debug)
            draw_outlines(canvas, _popover->layer, ps);
    }
    if (_hint) {
        _draw_popover_frame(frame, *_hint, true);
        _hint->layer.draw(frame);
        if (_debug)
            draw_outlines(canvas, _hint->layer, ps);
    }
    // Drawn only if it was already open when the layers were updated, so a modal is not shown
    // before it has had an update.
    if (_modal_at_start && _modal) {
        _draw_modal_backdrop(frame);
        _modal->layer.draw(frame);
        if (_debug)
            draw_outlines(canvas, _modal->layer, ps);
    }
    // Above everything else; the requests that the frame finishes with draw nothing.
    if (_grip_shown)
        _draw_grip(frame);
}

void Layout_resolver::finish_frame(Frame_context& frame) {
    if (!_frame_open)
        return;
    const moxa::View_size window = frame.size;
    // Noted before the requests are carried out, so that closing the last overlay also counts as a
    // change and brings another frame.
    const bool popover = _popover.has_value(), hint = _hint.has_value(), modal = _modal.has_value();
    const bool requests = _popover_slot || _hint_slot || _modal_slot;
    // The popover comes before the hint: when both are asked for in one frame and the popover
    // opens, open_hint then refuses.
    if (_popover_slot) {
        auto request = std::move(*_popover_slot);
        _popover_slot.reset();
        if (auto* open = std::get_if<Popover_request>(&request))
            open_popover(*open, window);
        else
            _popover.reset();
    }
    if (_hint_slot) {
        auto request = std::move(*_hint_slot);
        _hint_slot.reset();
        if (auto* open = std::get_if<Popover_request>(&request))
            open_hint(*open, window);
        else
            _hint.reset();
    }
    take_modal_request(window);
    // An overlay opened, replaced or closed is first drawn in the next frame, which must therefore come.
    _relaid = _relaid || (requests && (popover || hint || modal || _popover || _hint || _modal));
    _release_closed_shadows();
}

// Runs at the end of each frame with area, so it also catches overlays closed by a press or a
// resize. The modal's image is the largest: 2000 by 1200 pixels take 9.6 million bytes.
void Layout_resolver::_release_closed_shadows() {
    if (!_popover)
        _shadows->popover.cache.image.reset();
    if (!_hint)
        _shadows->hint.cache.image.reset();
    if (!_modal)
        _shadows->modal.cache.image.reset();
}

void Layout_resolver::release_shadows() {
    *_shadows = {};
}

// Draws in three layers: the cached panel with its shadow, the arrow over that shadow, then a
// patch of plain panel that hides the arrow's base.
void Layout_resolver::_draw_popover_frame(const Frame_context& frame, const Popover_layer& layer, bool hint) {
    SkCanvas& canvas = *frame.canvas;
    const double ps = frame.pixel_scale;
    const double s = _environment->scale;
    const SkRect rect = to_pixels(layer.placement, ps);
    // With scale 1.5 and pixel scale 2, a popover gets a radius of 36 pixels and a hint 3.
    const float radius = static_cast<float>((hint ? 1 : 12) * s * ps);
    const SkColor fill = to_sk_color(_environment->palette[Palette_entry::surface]);
    const SkColor shadow = black(_environment->dark ? 150 : 180);
    (hint ? _shadows->hint : _shadows->popover).draw(canvas, rect, radius, fill, shadow);

    SkPaint arrow_paint = Shadowed_panel::panel_paint(0, fill, 0);
    // o is half the arrow's base, t its length and m the half-width of the rounded tip. t matches
    // popover_distance, so the tip's control point lies on the anchor's edge; change the two
    // together. None of them follows the layout scale.
    const float o = static_cast<float>(8 * ps);
    const float t = static_cast<float>(10 * ps);
    const float m = static_cast<float>((hint ? 1 : 2) * ps);
    const Rect& a = layer.request.anchor;
    // The anchor's centre, not the panel's, so the arrow still points at the anchor after
    // keep_inside has shifted the panel.
    const float cx = static_cast<float>((a.x + a.w * 0.5) * ps);
    const float cy = static_cast<float>((a.y + a.h * 0.5) * ps);
    const float l = rect.left(), tp = rect.top(), r = rect.right(), b = rect.bottom();
    SkPath arrow;
    // The side says where the panel lies, so the arrow sits on the opposite edge: a panel below
    // its anchor carries it on top, pointing up. At pixel scale 1 a popover's arrow rises from (cx
    // - 8, tp) to (cx - 2, tp - 8) and curves over to (cx + 2, tp - 8).
    switch (layer.side) {
    case Popover_side::below:
        arrow.moveTo(cx - o, tp)
            .lineTo(cx - m, tp - t + m)
            .quadTo(cx, tp - t, cx + m, tp - t + m)
            .lineTo(cx + o, tp);
        break;
    case Popover_side::above:
        arrow.moveTo(cx - o, b)
            .lineTo(cx - m, b + t - m)
            .quadTo(cx, b + t, cx + m, b + t - m)
            .lineTo(cx + o, b);
        break;
    case Popover_side::right:
        arrow.moveTo(l, cy - o)
            .lineTo(l - t + m, cy - m)
            .quadTo(l - t, cy, l - t + m, cy + m)
            .lineTo(l, cy + o);
        break;
    case Popover_side::left:
        arrow.moveTo(r, cy - o)
            .lineTo(r + t - m, cy - m)
            .quadTo(r + t, cy, r + t - m, cy + m)
            .lineTo(r, cy + o);
        break;
    }
    arrow.close();
    canvas.drawPath(arrow, arrow_paint);
    // The panel again over the arrow's base, without its shadow. Elsewhere the cached panel is already there.
    SkAutoCanvasRestore restore(&canvas, true);
    // Two pixels more on each side cover the antialiased edge of the arrow's base. The clip keeps
    // the rest of the panel from being painted twice and is undone by the restore object.
    canvas.clipRect(arrow.getBounds().makeOutset(2, 2));
    canvas.drawPath(SkPath::Rect(rect), Shadowed_panel::panel_paint(radius, fill, 0));
}

void Layout_resolver::_draw_modal_backdrop(const Frame_context& frame) {
    if (!_modal)
        return;
    const double ps = frame.pixel_scale;
    const Palette& palette = _environment->palette;
    const bool dark = _environment->dark;
    const Color backdrop = dark ? with_alpha(palette[Palette_entry::muted], 120)
                                : with_alpha(palette[Palette_entry::surface], 128);
    // The key is in pixels, rounded up so that a partly covered last pixel is included. Any change
    // of palette, scale or window alters it and has the image painted again.
    _shadows->modal.draw(
        *frame.canvas,
        {
            .width = static_cast<std::int32_t>(std::ceil(frame.size.width * ps)),
            .height = static_cast<std::int32_t>(std::ceil(frame.size.height * ps)),
            .panel = to_pixels(_modal->rect, ps),
            .radius = static_cast<float>(12 * _environment->scale * ps),
            .backdrop = to_sk_color(backdrop),
            .fill = to_sk_color(palette[Palette_entry::surface]),
            .shadow = dark ? to_sk_color(with_alpha(palette[Palette_entry::ground], 220)) : black(150),
        });
}

void Layout_resolver::_draw_grip(const Frame_context& frame) {
    SkCanvas& canvas = *frame.canvas;
    const float ps = static_cast<float>(frame.pixel_scale);
    const float w = static_cast<float>(frame.size.width);
    const float h = static_cast<float>(frame.size.height);
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(0xFF888888);
    // The square is 24 wide but starts 12 from the corner, so only its top left quarter lies in
    // the window and a single rounded corner shows.
    canvas.drawRRect(
        SkRRect::MakeRectXY(SkRect::MakeXYWH((w - 12) * ps, (h - 12) * ps, 24 * ps, 24 * ps), 4 * ps, 4 * ps),
        paint);
    paint.setColor(0xFF000000);
    SkPath triangle;
    // A right triangle with its right angle towards the window's corner, 4 units in from both
    // edges.
    triangle.moveTo((w - 8) * ps, (h - 4) * ps)
        .lineTo((w - 4) * ps, (h - 4) * ps)
        .lineTo((w - 4) * ps, (h - 8) * ps)
        .close();
    canvas.drawPath(triangle, paint);
}

} // namespace zui
