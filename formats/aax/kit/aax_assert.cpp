/*
 * Keeps two replaceable hooks, one for assertion texts and one for trace messages, and passes each
 * report to the installed one, or to a stderr writer by default.
 */
#include "formats/aax/kit/aax_assert.h"

#include <atomic>
#include <cstdio>

namespace {

void write_assertion(const char* text) {
    std::fprintf(stderr, "AAX assertion: %s\n", text);
}
void write_trace(const char* text) {
    std::fprintf(stderr, "AAX: %s\n", text);
}

// Function pointers, so that a report from the audio thread reads them without a lock.
std::atomic<void (*)(const char*)> assertion_hook{write_assertion};
std::atomic<void (*)(const char*)> trace_hook{write_trace};

} // namespace

void AAX_set_host_services(const AAX_Host_services* services) {
    // A missing function falls back on its own, so a host may supply just one of the two.
    assertion_hook.store(services && services->assertion ? services->assertion : write_assertion);
    trace_hook.store(services && services->trace ? services->trace : write_trace);
}

void AAX_report_assertion(const char* text) {
    assertion_hook.load()(text ? text : "");
}

void AAX_trace(const char* text) {
    trace_hook.load()(text ? text : "");
}
