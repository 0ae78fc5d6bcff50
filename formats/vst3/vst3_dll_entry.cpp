// The library's entry points around the host's loading and unloading. InitDll and ExitDll come in pairs:
// the first InitDll starts the SDK's module support, the last ExitDll ends it, and an ExitDll without an
// InitDll before it is refused, so that the count stays right for the next load of the same copy.

#include "platform/win/module_lifetime.h"

#include "pluginterfaces/base/fplatform.h"

bool InitModule();
bool DeinitModule();

/// The SDK's module support reads the module's handle from here.
void* moduleHandle = moxa::this_module();

namespace {

/// [main thread] Hosts call the two entries around loading and unloading.
int init_count = 0;

} // namespace

extern "C" {

SMTG_EXPORT_SYMBOL bool InitDll() {
    if (++init_count == 1)
        return InitModule();
    return true;
}

SMTG_EXPORT_SYMBOL bool ExitDll() {
    if (init_count == 0)
        return false;
    if (--init_count == 0)
        return DeinitModule();
    return true;
}
}

/// [loader lock] The loader's calls around loading and unloading the module.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
    return moxa::module_main(module, reason, reserved);
}
