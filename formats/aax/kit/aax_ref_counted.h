#pragma once
// Reference counting of the objects the host holds, and the count of live ones that decides whether the
// module may be unloaded.

#include <atomic>
#include <cstdint>

class AAX_IRefCounted {
public:
    /// [any thread]
    virtual std::uint32_t AddRef() = 0;
    /// [any thread] The last release destroys the object.
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~AAX_IRefCounted() = default;
};

/// Objects of the module that are alive now.
std::int32_t AAX_live_objects();

/// Counts itself among the live objects and owns the reference count; it starts at 1, the creator's.
class AAX_CRefCount {
public:
    AAX_CRefCount();
    AAX_CRefCount(const AAX_CRefCount&) = delete;
    AAX_CRefCount& operator=(const AAX_CRefCount&) = delete;
    ~AAX_CRefCount();

    std::uint32_t add() { return _count.fetch_add(1, std::memory_order_relaxed) + 1; }
    /// The count left; 0 means the caller destroys the object.
    std::uint32_t remove() { return _count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<std::uint32_t> _count{1};
};
