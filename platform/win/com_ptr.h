#pragma once
// Owns one reference to a COM object.

#include <utility>

namespace moxa {

template <class T>
class Com_ptr {
public:
    Com_ptr() = default;
    ~Com_ptr() { reset(); }
    Com_ptr(const Com_ptr&) = delete;
    Com_ptr& operator=(const Com_ptr&) = delete;
    Com_ptr(Com_ptr&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
    Com_ptr& operator=(Com_ptr&& other) noexcept {
        if (this != &other) {
            reset();
            _p = std::exchange(other._p, nullptr);
        }
        return *this;
    }

    void reset() {
        if (_p)
            std::exchange(_p, nullptr)->Release();
    }
    /// For out parameters: releases what is held first.
    T** put() {
        reset();
        return &_p;
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }

private:
    T* _p = nullptr;
};

} // namespace moxa
