/*
 * Collects the start, set and end actions of a gesture into one undo entry and plays entries back
 * as the same three actions. Starts and ends are counted, so overlapping gestures on several
 * parameters share one open list, stored when the last of them ends. A request is just noted until
 * run_request moves an entry from one stack to the other. The replayed actions must not come back
 * through record_actions, which would take them for a new gesture and clear the redo stack.
 */
#include "core/edit_history.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <type_traits>

namespace moxa {

namespace {

/// NaN on either side counts as a change.
bool changed(const Param_change& c) {
    return !(c.before == c.after);
}

} // namespace

void Edit_history::record_actions(std::span<const Ui_action> actions, std::span<const double> values) {
    for (const Ui_action& action : actions) {
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, Action_start>)
                    begin_change(a.id, values);
                else if constexpr (std::is_same_v<A, Set_param>)
                    _set_value(a.id, a.value);
                else if constexpr (std::is_same_v<A, Action_end>)
                    end_change();
            },
            action);
    }
}

void Edit_history::begin_change(std::uint32_t id, std::span<const double> values) {
    depth_ += 1;
    if (depth_ == 1)
        open_.emplace();
    if (!open_)
        return;
    // A parameter started again in the same gesture keeps its first before value, so undo goes
    // back to where the gesture began.
    const bool known =
        std::any_of(open_->begin(), open_->end(), [id](const Param_change& c) { return c.id == id; });
    if (known)
        return;
    // A value the view does not hold cannot be restored; record it as unknown, which counts as a change.
    const double current = id < values.size() ? values[id] : std::numeric_limits<double>::quiet_NaN();
    open_->push_back({.id = id, .before = current, .after = current});
}

void Edit_history::_set_value(std::uint32_t id, double value) {
    if (!open_)
        return;
    // A value for a parameter that was not started in this gesture is ignored.
    for (Param_change& change : *open_)
        if (change.id == id)
            change.after = value;
}

void Edit_history::end_change() {
    // An end without a start must not wrap the unsigned count below zero.
    if (depth_ == 0)
        return;
    depth_ -= 1;
    if (depth_ != 0 || !open_)
        return;
    std::vector<Param_change> entry;
    // A parameter dragged from 0.3 to 0.6 and back to 0.3 is dropped. If nothing is left, no entry
    // is made and the redo stack survives.
    std::copy_if(open_->begin(), open_->end(), std::back_inserter(entry), changed);
    if (!entry.empty()) {
        undo_.push_back(std::move(entry));
        redo_.clear();
    }
    open_.reset();
}

void Edit_history::request(Request what) {
    // A later request replaces one still waiting, so two in a frame run once.
    request_ = what;
    request_pending_ = true;
}

void Edit_history::run_request(Action_list& list) {
    if (!request_pending_)
        return;
    // Cleared before the empty check, so an undo with nothing to undo does not fire later.
    request_pending_ = false;
    const bool undo = request_ == Request::undo;
    auto& from = undo ? undo_ : redo_;
    auto& to = undo ? redo_ : undo_;
    if (from.empty())
        return;
    std::vector<Param_change> entry = std::move(from.back());
    from.pop_back();
    // Each id occurs once in an entry, so undo needs no reverse order.
    for (const Param_change& change : entry) {
        list.actions.push_back(Action_start{change.id});
        list.actions.push_back(Set_param{change.id, undo ? change.before : change.after});
        list.actions.push_back(Action_end{change.id});
    }
    // The entry keeps both values, so the opposite request can replay it unchanged.
    to.push_back(std::move(entry));
}

} // namespace moxa
