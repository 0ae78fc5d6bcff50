#pragma once

#include "ui/zui/control_spec.h"
#include "ui/zui/element.h"
#include "ui/zui/environment.h"
#include "ui/zui/gestures.h"
#include "ui/zui/pointer_wiring.h"
#include "ui/zui/text.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zui {

/// Which way a drag increases the value.
enum class Drag_direction : std::int32_t { up = 0, right = 1, down = 2, left = 3 };

/// An invisible element over a control that turns gestures into parameter edits: a drag moves the value by
/// the drag increment relative to the control's size, a left double click restores the stored value, a right
/// click opens the control's pop-over when its actions are on, and a dwell shows the parameter's hint.
/// Every Action_start it sends is followed by exactly one Action_end.
class Drag_surface final : public Ui_element {
public:
    Drag_surface(const Control_spec& control, Drag_direction direction, double sensitivity, bool actions);
    ~Drag_surface() override;

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override;
    void update(Frame_context& frame) override;
    void draw(const Frame_context& frame) override;

    const Pointer_look& look() const { return _look; }
    /// The alternate is shown while Alt is held over the hovered or pressed control.
    bool showing_alternate() const { return _alt && _look.lit() && _control.alternate != _control.param; }
    double value() const { return _value; }
    double alternate_value() const { return _alternate_value; }

private:
    void _setup_gestures();
    void _drag_begin(const moxa::Drag_recognizer::Info& info);
    void _drag_move(const moxa::Drag_recognizer::Info& info);
    void _drag_finish();
    void _apply_stored_value();
    void _open_actions();
    void _show_hint();
    const moxa::Edit_context* _edit_context() const;

    Control_spec _control;
    Drag_direction _direction;
    double _sensitivity;
    std::optional<double> _fixed_size;
    bool _actions;
    moxa::Recognizers _recognizers;
    std::shared_ptr<const Environment> _environment;
    moxa::Param_spec _spec;
    Rect _bounds;
    double _value = 0;
    double _alternate_value = 0;
    double _selector_value = 0;
    bool _ctrl = false;
    bool _alt = false;
    bool _shift = false;
    Pointer_look _look;
    std::uint32_t _edited = 0;
    double _dx = 0;
    double _dy = 0;
    bool _gesture_open = false; // an Action_start was sent and its Action_end not yet
};

/// What the knob and the slider share, in one layout: the surface over their bounds, their parameter and
/// their name and value texts, which the control makes and places, and the frame of their drawing: the
/// surface first, the hover highlight, the control's face, the veil while it is disabled and the moving
/// outline while it is pressed.
class Continuous_control : public Ui_element {
public:
    ~Continuous_control() override;

    void set_bounds(const Rect& bounds) final;
    void update(Frame_context& frame) final;
    void draw(const Frame_context& frame) final;

    const Rect& name_rect() const { return _name_rect; }
    const Rect& value_rect() const { return _value_rect; }
    const Drag_surface& surface() const { return _surface; }

protected:
    Continuous_control(const Control_spec& control, Drag_direction direction, double sensitivity,
                       bool actions);

    /// Keeps the environment, gives it to the surface and copies the parameter's spec out of it; false when
    /// there is none, and then nothing is to be made.
    bool _take_environment(std::shared_ptr<const Environment> environment, std::uint32_t param);
    /// Keeps the two texts and gives them the environment.
    void _take_texts(std::unique_ptr<Text> name, std::unique_ptr<Text> value);
    /// Gives the laid-out name and value rectangles to the texts.
    void _place_texts();

    /// What the drawing of one frame shares.
    struct Face {
        SkCanvas* canvas = nullptr;
        const Palette* palette = nullptr;
        double pixel_scale = 1.0; // pixels per layout unit
        double k = 1.0;           // pixels per design unit
        bool pressed = false;
        bool lit = false;
    };

    /// Lays out the name, the value and the control's own parts in the bounds, and places the texts.
    virtual void _layout_text() = 0;
    /// The control between the hover highlight and the veil.
    virtual void _draw_face(const Frame_context& frame, const Face& face) = 0;
    /// The spec's predicate; the control is dimmed while it is false.
    virtual const std::optional<State_predicate>& _enabled() const = 0;
    /// Whether the control shows the hover highlight and the pressed outline round its bounds.
    virtual bool _framed() const = 0;

    std::shared_ptr<const Environment> _environment;
    moxa::Param_spec _param;
    Rect _bounds;
    Drag_surface _surface;
    Rect _name_rect;
    Rect _value_rect;
    std::unique_ptr<Text> _name;
    std::unique_ptr<Text> _value;
};

enum class Knob_style : std::int32_t { knob_left = 0, knob_right = 1, knob_above = 2 };

/// A rotary control over 270 degrees.
class Knob final : public Continuous_control {
public:
    struct Spec {
        Control_spec control = {};
        Knob_style style = Knob_style::knob_left;
        double sensitivity = 1.0; // a drag over the control's height moves this share of the travel
        bool actions = false;     // a right click opens the control's pop-over
        std::optional<State_predicate> enabled = {};
    };

    explicit Knob(Spec spec);

    void on_environment(std::shared_ptr<const Environment> environment) override;

    const Rect& knob_rect() const { return _knob; }

private:
    void _layout_text() override;
    void _draw_face(const Frame_context& frame, const Face& face) override;
    const std::optional<State_predicate>& _enabled() const override { return _spec.enabled; }
    bool _framed() const override { return true; }

    Spec _spec;
    Rect _knob;
};

enum class Slider_style : std::int32_t { track = 0, pill = 1 };

/// A horizontal slider.
class H_slider final : public Continuous_control {
public:
    struct Spec {
        Control_spec control = {};
        Slider_style style = Slider_style::track;
        double sensitivity = 1.0;
        bool compact = false;     // name and value share one place; the value shows while hovered or pressed
        bool small_value = false; // value text at size 10
        bool actions = false;
        std::optional<State_predicate> enabled = {};
    };

    explicit H_slider(Spec spec);

    void on_environment(std::shared_ptr<const Environment> environment) override;

private:
    void _layout_text() override;
    void _draw_face(const Frame_context& frame, const Face& face) override;
    const std::optional<State_predicate>& _enabled() const override { return _spec.enabled; }
    bool _framed() const override { return _spec.style == Slider_style::track; }

    Spec _spec;
    Rect _slot;
};

} // namespace zui
