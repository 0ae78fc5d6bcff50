// A module that keeps a folder of the build machine in its data, for the module check to notice.
#include <cstring>

namespace {

// Read through a volatile pointer, so that the text stays in the module instead of folding into a length.
const char* volatile build_folder = PELMOT_BUILD_FOLDER;

} // namespace

extern "C" int sample_entry() {
    return static_cast<int>(std::strlen(build_folder));
}
extern "C" int sample_exit() {
    return 0;
}
