/*
 * Queues actions in the list a context points to and presents them to its listeners in vector
 * order.
 */
#include "core/ui_action.h"

namespace moxa {

void Action_list::notify(std::span<const double> values) const {
    // The loop walks the live vector, so a listener must not change the listeners.
    for (const Action_listener& listener : listeners)
        listener(std::span<const Ui_action>(actions), values);
}

void push_action(const Edit_context& context, const Ui_action& action) {
    if (context.actions != nullptr)
        context.actions->actions.push_back(action);
}

void clear_action_listeners(const Edit_context& context) {
    if (context.actions != nullptr)
        context.actions->listeners.clear();
}

} // namespace moxa
