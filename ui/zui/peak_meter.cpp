/*
 * Turns one meter value per frame into a falling level bar and a label box that can switch to a
 * clip sign. The update moves the held peak and the time of the last clip, and reports damage when
 * the visible result changed; drawing reads that state without altering it. Both take the bar
 * height from _fill, so what is compared is what gets painted.
 */
#include "ui/zui/peak_meter.h"

#include "ui/zui/drawing.h"

#include <algorithm>
#include <cmath>

namespace zui {

namespace {

constexpr double ticks_per_second = 10'000'000.0;
constexpr double silence = 1e-9;
constexpr double full_scale = 1.0; // linear
constexpr Color clip_red{0xe8, 0x4d, 0x3d, 0xff};
constexpr Color white{0xff, 0xff, 0xff, 0xff};

} // namespace

void Peak_meter::on_environment(std::shared_ptr<const Environment> environment) {
    _environment = std::move(environment);
    _label = std::make_unique<Text>(Text::Spec{
        .align = Align::centre,
        .color = Palette_entry::caption,
        .text = _spec.label,
        .font = "SourceCodePro_Regular",
        .sample = _spec.label,
        .size = 10,
    });
    _clip = std::make_unique<Text>(Text::Spec{
        .align = Align::centre,
        .color = white,
        .text = std::string("!!"),
        .font = "SourceCodePro_Medium",
        .sample = "!!",
        .size = 10,
    });
    // The texts are new objects, so they are given the environment and the label box kept from an
    // earlier set_bounds.
    _label->on_environment(_environment);
    _clip->on_environment(_environment);
    _label->set_bounds(_label_box);
    _clip->set_bounds(_label_box);
}

void Peak_meter::set_bounds(const Rect& b) {
    _bounds = b;
    const double s = _environment ? _environment->scale : 1.0;
    // The label takes 14 design units and the gap 4: at scale 1 a height of 100 leaves 82 for the
    // bar. Smaller bounds than that pair give a bar of height 0, not a negative one.
    _bar = {b.x, b.y, b.w, std::max(b.h - 14 * s - 4 * s, 0.0)};
    _label_box = {b.x, b.y + _bar.h + 4 * s, b.w, 14 * s};
    if (_label) {
        _label->set_bounds(_label_box);
        _clip->set_bounds(_label_box);
    }
}

void Peak_meter::update(Frame_context& frame) {
    const double value = _spec.index < frame.meters.size() ? frame.meters[_spec.index] : 0.0;
    // An infinite or NaN value counts as a full-scale peak, and so does a larger one: held as it came, the
    // largest finite float would keep the bar at the top for 35 s, infinity for ever.
    const double a = std::isfinite(value) ? std::min(value, full_scale) : full_scale;
    const std::int64_t now = frame.time;
    const double dt = static_cast<double>(now - _last_update) / ticks_per_second;
    _last_update = now;
    // Only a gap between 0 and 1 second decays the peak; a first frame, a long pause or a clock
    // that went back takes the new value directly. With release 0.4, a step of 0.1 s multiplies
    // the peak by exp(-0.25), about 0.78.
    if (0 < dt && dt < 1 && a <= _held)
        _held *= std::exp(-dt / _spec.release);
    else
        _held = a;
    // The threshold keeps zero away from the logarithm.
    const double level_db = a > silence ? 20 * std::log10(a) : -200;
    if (level_db >= _spec.top_db)
        _last_clip = now;
    if (_label) {
        _label->update(frame);
        _clip->update(frame);
    }
    // The level falls and the clip box goes out with time alone.
    const Look look{_fill(frame.pixel_scale), clipping(now)};
    if (frame.damage && !(look == _look))
        frame.damage->add(_bounds);
    if (frame.damage && (look.fill > 0 || look.clipping))
        frame.damage->keep_running();
    _look = look;
}

float Peak_meter::_fill(double pixel_scale) const {
    if (!_environment)
        return 0;
    // A level must be taller than 4 design units, which is also the cap's height, so the cap drawn
    // on top never exceeds it. At scale 1 and pixel scale 2, 8 pixels or less count as 0.
    const float fill = static_cast<float>(to_pixels(_bar, pixel_scale).height() * position());
    return fill > 4 * _environment->scale * pixel_scale ? fill : 0;
}

double Peak_meter::position() const {
    // With a floor of -60 and a top of 0, a held 0.1 is -20 dB and stands at 40/60, about 0.67.
    // The lower limit on the divisor avoids dividing by zero when floor and top are equal.
    const double db = 20 * std::log10(std::max(_held, silence));
    return std::clamp((db - _spec.floor_db) / std::max(_spec.top_db - _spec.floor_db, silence), 0.0, 1.0);
}

bool Peak_meter::clipping(std::int64_t now) const {
    return static_cast<double>(now - _last_clip) / ticks_per_second < clip_hold_seconds;
}

void Peak_meter::draw(const Frame_context& frame) {
    if (!_environment || !frame.canvas)
        return;
    SkCanvas& canvas = *frame.canvas;
    const Palette& palette = _environment->palette;
    const double k = _environment->scale * frame.pixel_scale;
    const float radius = static_cast<float>(4 * k);

    const SkRect bar = to_pixels(_bar, frame.pixel_scale);
    fill_round_rect(canvas, bar, radius, palette[Palette_entry::surface]);
    if (const float fill = _fill(frame.pixel_scale); fill > 0) {
        const SkRect level = SkRect::MakeLTRB(bar.left(), bar.bottom() - fill, bar.right(), bar.bottom());
        fill_round_rect(canvas, level, radius, palette[Palette_entry::accent_soft]);
        const SkRect cap = SkRect::MakeLTRB(level.left(), level.top(), level.right(), level.top() + radius);
        fill_round_rect(canvas, cap, radius, palette[Palette_entry::accent]);
    }
    if (clipping(frame.time)) {
        fill_round_rect(canvas, to_pixels(_label_box, frame.pixel_scale), radius, clip_red);
        _clip->draw(frame);
    } else {
        _label->draw(frame);
    }
}

} // namespace zui
