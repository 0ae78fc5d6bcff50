#pragma once

namespace zui {

/// One visitor from several lambdas, for std::visit over a variant.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

} // namespace zui
