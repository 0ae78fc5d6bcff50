/*
 * Keeps one atomic count for the module, raised by each AAX_CRefCount constructor and lowered by
 * its destructor.
 */
#include "formats/aax/kit/aax_ref_counted.h"

namespace {
std::atomic<std::int32_t> live_objects{0};
}

std::int32_t AAX_live_objects() {
    return live_objects.load();
}

AAX_CRefCount::AAX_CRefCount() {
    live_objects.fetch_add(1);
}
AAX_CRefCount::~AAX_CRefCount() {
    live_objects.fetch_sub(1);
}
