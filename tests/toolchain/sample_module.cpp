// A module built the way the plug-ins are: only the names in sample_module.def may be exported.
#include <string>

namespace {

std::string greeting() {
    return "sample";
}

} // namespace

extern "C" int sample_entry() {
    return static_cast<int>(greeting().size());
}
extern "C" int sample_exit() {
    return 0;
}
extern "C" int sample_internal_not_exported() {
    return 7;
}
