#pragma once
// The kit's assertion hook and trace: both report to the host and never stop the caller.

/// What the host lends the kit at start-up; either function may be null.
struct AAX_Host_services {
    /// [any thread] A failed assertion's text.
    void (*assertion)(const char* text);
    /// [any thread] A message for the host's log.
    void (*trace)(const char* text);
};

/// [main thread] Installs the host's services; null restores the defaults, which write to stderr.
void AAX_set_host_services(const AAX_Host_services* services);

/// [any thread] Reports a failed assertion's text to the host.
void AAX_report_assertion(const char* text);

/// [any thread] Writes a message to the host's log.
void AAX_trace(const char* text);

/// Reports the condition's own text when it is false; the operation goes on either way.
#define AAX_ASSERT(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            AAX_report_assertion(#condition);                                                                \
    } while (false)
