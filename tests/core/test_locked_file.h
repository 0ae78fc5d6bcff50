#pragma once
// A stand-in for the platform's locked file, so that the settings store runs natively: whole-file access
// under an in-process reader/writer lock per path, with failures that a test can switch on. Its file
// "time" also changes with the content, whatever the resolution of the runtime's file times.

#include <filesystem>

namespace moxa::test_files {

/// The folder that plays the user's application-data folder; empty plays a user without one.
void set_app_data(std::filesystem::path folder);
/// Reads that fail: `read_all` gives no value.
void set_fail_reads(bool fail);
/// Writes that fail: `write_all` gives false and leaves the file as it was.
void set_fail_writes(bool fail);
/// Opens that cannot take the lock.
void set_fail_locks(bool fail);
/// File times that stay as they are whatever is written, as when writes fall within one step of a
/// coarse clock.
void set_frozen_times(bool frozen);
/// How many files were opened since the start.
int open_count();

} // namespace moxa::test_files
