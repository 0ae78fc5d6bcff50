#pragma once

#include "ui/zui/geometry.h"

#include "platform/win/pointer_event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace moxa {

using zui::Rect;

/// Turns a frame's pointer events into gesture callbacks. Recognisers skip events already consumed and may
/// consume the events they use, so that elements updated later ignore them. [UI thread, inside the frame]
class Gesture_recognizer {
public:
    virtual ~Gesture_recognizer() = default;
    /// The hit rectangle in layout units; what happens to a gesture in progress depends on the recogniser.
    virtual void set_bounds(const Rect& bounds) = 0;
    virtual void handle_events(Frame_input& input) = 0;
};

/// Callbacks left unset do nothing, so a recogniser calls each one unconditionally.
template <class Info>
struct Gesture_callbacks {
    std::function<void(const Info&)> began = [](const Info&) {};
    std::function<void(const Info&)> changed = [](const Info&) {};
    std::function<void(const Info&)> ended = [](const Info&) {};
    std::function<void()> cancelled = [] {};
};

enum class Mouse_button : std::uint32_t { left = 0, right = 1 };

/// A click of one button inside the rectangle; a single-click recogniser also fires on each click of a
/// double click. A consuming recogniser swallows every click inside, of either button.
class Click_recognizer final : public Gesture_recognizer {
public:
    struct Info {
        double x = 0;
        double y = 0;
    };
    struct Config {
        Mouse_button button = Mouse_button::left;
        std::uint32_t count = 1; // 1: any click; 2: only the second click of a double click
        bool consume = false;
    };

    Click_recognizer(Gesture_callbacks<Info> callbacks, Config config);
    void set_bounds(const Rect& bounds) override;
    void handle_events(Frame_input& input) override;

private:
    Gesture_callbacks<Info> _callbacks;
    Config _config;
    Rect _bounds;
};

/// A press inside (any button) and its release; never consumes.
class Down_recognizer final : public Gesture_recognizer {
public:
    struct Info {
        double x = 0;
        double y = 0;
        bool down = false;
    };

    explicit Down_recognizer(Gesture_callbacks<Info> callbacks);
    void set_bounds(const Rect& bounds) override;
    void handle_events(Frame_input& input) override;

private:
    Gesture_callbacks<Info> _callbacks;
    Rect _bounds;
    bool _pressed = false;
};

/// The pointer entering and leaving the rectangle. While a button is held only the element where the press
/// began follows the pointer. Never consumes.
class Over_recognizer final : public Gesture_recognizer {
public:
    struct Info {
        double x = 0;
        double y = 0;
        bool inside = false;
    };

    explicit Over_recognizer(Gesture_callbacks<Info> callbacks);
    void set_bounds(const Rect& bounds) override;
    void handle_events(Frame_input& input) override;

private:
    Gesture_callbacks<Info> _callbacks;
    Rect _bounds;
    bool _hovered = false;
};

/// The pointer resting inside for the dwell time, measured from the last move inside against the clock of
/// the frame that checks it. Never consumes.
class Dwell_recognizer final : public Gesture_recognizer {
public:
    struct Info {
        double x = 0;
        double y = 0;
        bool active = false;
    };
    static constexpr std::int64_t dwell_ns = 2'001'000'000;

    explicit Dwell_recognizer(Gesture_callbacks<Info> callbacks);
    void set_bounds(const Rect& bounds) override;
    void handle_events(Frame_input& input) override;

private:
    Gesture_callbacks<Info> _callbacks;
    Rect _bounds;
    bool _pressed = false;
    std::int64_t _start = 0; // steady-clock ns of the latest move inside
    bool _hovering = false;
    double _x = 0;
    double _y = 0;
    bool _fired = false;
};

/// A left press inside followed by moves and a release. The first move after the press begins the drag.
class Drag_recognizer final : public Gesture_recognizer {
public:
    struct Info {
        double start_x = 0;
        double start_y = 0;
        double x = 0;
        double y = 0;
    };
    struct Config {
        bool consume = false;
        bool cancel_on_bounds = true; // new bounds cancel a gesture in progress
    };

    Drag_recognizer(Gesture_callbacks<Info> callbacks, Config config);
    void set_bounds(const Rect& bounds) override;
    void handle_events(Frame_input& input) override;

private:
    void _reset();

    Gesture_callbacks<Info> _callbacks;
    Config _config;
    Rect _bounds;
    double _start_x = 0;
    double _start_y = 0;
    bool _down = false;
    std::optional<std::uint64_t> _pointer;
    bool _dragging = false;
};

using Recognizers = std::vector<std::unique_ptr<Gesture_recognizer>>;

std::unique_ptr<Click_recognizer> make_click_recognizer(Gesture_callbacks<Click_recognizer::Info> callbacks,
                                                        Click_recognizer::Config config);
std::unique_ptr<Down_recognizer> make_down_recognizer(Gesture_callbacks<Down_recognizer::Info> callbacks);
std::unique_ptr<Over_recognizer> make_over_recognizer(Gesture_callbacks<Over_recognizer::Info> callbacks);
std::unique_ptr<Dwell_recognizer> make_dwell_recognizer(Gesture_callbacks<Dwell_recognizer::Info> callbacks);
/// Consumes nothing and cancels on new bounds.
std::unique_ptr<Drag_recognizer> make_drag_recognizer(Gesture_callbacks<Drag_recognizer::Info> callbacks);

/// Whether the pressed pointer with that id was pressed inside rect; false when it is not pressed.
bool point_in_rect(const Frame_input& input, std::uint64_t pointer, const Rect& rect);

void set_bounds(Recognizers& recognizers, const Rect& bounds);
void handle_events(Recognizers& recognizers, Frame_input& input);

} // namespace moxa
