#pragma once

#include "ui/zui/geometry.h"
#include "ui/zui/layout.h"

#include <cstdint>
#include <optional>
#include <variant>

namespace zui {

/// Asks for a pop-over, or a hint, beside an anchor.
struct Popover_request {
    Rect anchor = {};        // the asking element's bounds, layout units
    std::int32_t width = 0;  // design units
    std::int32_t height = 0; // design units
    Layout_function content = {};
};

/// Asks for a modal panel centred in the window.
struct Modal_request {
    std::int32_t width = 0;  // design units
    std::int32_t height = 0; // design units
    Layout_function content = {};
};

struct Close_request {};

/// Where widgets leave requests during a frame; the resolver takes them at the end of the frame, and the
/// last request of a frame wins.
template <class Request>
using Request_slot = std::optional<std::variant<Close_request, Request>>;

template <class Request>
void request_open(Request_slot<Request>* slot, Request request) {
    if (slot)
        slot->emplace(std::in_place_index<1>, std::move(request));
}

template <class Request>
void request_close(Request_slot<Request>* slot) {
    if (slot)
        slot->emplace(std::in_place_index<0>);
}

} // namespace zui
