#pragma once
// The module's lifetime in the host's process.

namespace moxa {

/// [any thread] Keeps the module that holds this code loaded until the process ends, so that a host
/// that loads it again gets this copy. The statically linked C++ and threads runtimes keep handles
/// and memory that no unload frees (a thread record for each host thread that entered the module,
/// the locks of function-local statics), so each unload and reload would leave them behind.
void keep_module_loaded();

} // namespace moxa
