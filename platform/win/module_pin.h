#pragma once
// The module's lifetime in the host's process.

namespace moxa {

/// [any thread] The module (an HMODULE) that holds this code.
void* this_module();

/// [any thread] Keeps the module that holds this code loaded until the process ends, so that a host that
/// loads it again gets this copy. The statically linked C++ and threads runtimes give every host thread
/// that enters the module a record (an event and a thread handle), and the locks of function-local
/// statics their semaphores, and no unload frees them: each unload and reload would leave them behind.
void keep_module_loaded();

} // namespace moxa
