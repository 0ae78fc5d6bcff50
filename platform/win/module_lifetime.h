#pragma once
// The module's lifetime in the host's process: it unloads whenever the host frees it, and leaves
// nothing of the C++ runtime behind for the host's threads.

namespace moxa {

/// [any thread] The module (an HMODULE) that holds this code.
void* this_module();

/// [loader lock] The body of each module's DllMain, which the loader calls with the module's handle, the
/// reason and, at unload, null when the host freed the module (rather than the process ending). On such
/// a free it gives back the fiber-local slot that the C++ runtime takes for its thread records and never
/// frees, when this load took it (at the first thread the module started): without it each load takes
/// one slot more, and the process runs out of them after some 4,000 loads. Nothing is taken here, and
/// nothing unwinds out of it. Returns true (a Win32 BOOL).
int module_main(void* module, unsigned long reason, void* reserved);

} // namespace moxa
