#pragma once

#include "ui/zui/element.h"
#include "ui/zui/environment.h"
#include "ui/zui/text.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zui {

/// One meter as a vertical bar in decibels with a label under it. The peak rises at once and falls with an
/// exponential release against the frame clock; the label box turns red with "!!" for 0.8 s after a value at
/// or above the top. A value above full scale, or not finite, counts as full scale.
class Peak_meter final : public Ui_element {
public:
    struct Spec {
        std::uint32_t index = 0; // into the frame's meter values
        std::string label = {};
        double floor_db = -60; // at the bottom of the bar
        double top_db = 0;     // at the top, and the clip threshold
        double release = 0.4;  // time constant, seconds
    };
    static constexpr double clip_hold_seconds = 0.8;

    explicit Peak_meter(Spec spec) : _spec(std::move(spec)) {}

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override;
    void update(Frame_context& frame) override;
    void draw(const Frame_context& frame) override;

    double held() const { return _held; }
    /// Where the held level stands on the bar, 0 at the floor and 1 at the top.
    double position() const;
    bool clipping(std::int64_t now) const;
    const Rect& bar() const { return _bar; }
    const Rect& label_box() const { return _label_box; }

private:
    /// The height of the level drawn on the bar, in pixels; 0 when none is drawn.
    float _fill(double pixel_scale) const;

    Spec _spec;
    std::shared_ptr<const Environment> _environment;
    Rect _bounds;
    Rect _bar;
    Rect _label_box;
    std::unique_ptr<Text> _label;
    std::unique_ptr<Text> _clip;
    double _held = 0;              // linear
    std::int64_t _last_update = 0; // 100 ns ticks
    std::int64_t _last_clip = 0;   // 100 ns ticks
    struct Look {
        float fill = 0;
        bool clipping = false;
        bool operator==(const Look&) const = default;
    };
    Look _look; // as the last update left it
};

} // namespace zui
