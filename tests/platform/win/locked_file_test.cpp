// Whole-file reads and writes under the byte-range lock, on real files, across threads and processes.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/locked_file.h"
#include "tests/platform/win/prefs_test_support.h"
#include "tests/platform/win/win_test_support.h"

namespace moxa {
namespace {

using Mode = Locked_file::Mode;

TEST(Locked_file, MissingFileIsCreatedEmptyAlsoForReading) {
    test::App_data app_data;
    const auto path = app_data.root() / L"settings.json";
    Locked_file file(path, Mode::read_shared);
    ASSERT_TRUE(file.is_locked());
    // An empty string means "read, and nothing in it". A failed read gives an empty optional
    // instead, so the two must not be mixed up.
    EXPECT_EQ(file.read_all(), std::optional<std::string>(""));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(file.last_error());
}

TEST(Locked_file, ShorterContentLeavesNoOldBytes) {
    test::App_data app_data;
    const auto path = app_data.root() / L"settings.json";
    // Ten bytes replace a hundred. If the file were not cut to its new length, ninety x's would
    // follow the digits.
    test::write_file(path, std::string(100, 'x'));
    {
        // The inner block ends the lock before read_file opens the file on its own. Windows
        // enforces byte-range locks against other handles, even those of the same process.
        Locked_file file(path, Mode::read_write_exclusive);
        ASSERT_TRUE(file.is_locked());
        EXPECT_EQ(file.read_all(), std::string(100, 'x'));
        EXPECT_TRUE(file.write_all("0123456789"));
        // The first read and the write both move the file position, so this read returns the full
        // text only if it goes back to the start by itself.
        EXPECT_EQ(file.read_all(), std::optional<std::string>("0123456789")) << "reads again from the start";
    }
    EXPECT_EQ(test::read_file(path), "0123456789");
}

TEST(Locked_file, ReadOnlyObjectWritesNothing) {
    test::App_data app_data;
    const auto path = app_data.root() / L"settings.json";
    test::write_file(path, "{}");
    {
        Locked_file file(path, Mode::read_shared);
        // The file exists and could be written otherwise, so the refusal comes from the mode the
        // object was opened with.
        EXPECT_FALSE(file.write_all("changed"));
    }
    EXPECT_EQ(test::read_file(path), "{}");
}

TEST(Locked_file, FailedOpenIsNoContentRatherThanAnEmptyFile) {
    test::App_data app_data;
    Locked_file file(app_data.root() / L"no such folder" / L"settings.json", Mode::read_write_exclusive);
    EXPECT_FALSE(file.is_locked());
    // Returning an empty string here would let a caller take an unreachable file for one without
    // settings and write a fresh one over it.
    EXPECT_EQ(file.read_all(), std::nullopt);
    EXPECT_FALSE(file.write_all("x"));
    // The missing parent folder gives "path not found" rather than "file not found". The error of
    // the open is still reported after the failed read and write that followed it.
    EXPECT_EQ(file.last_error(), std::error_code(ERROR_PATH_NOT_FOUND, std::system_category()));
}

TEST(Locked_file, PathOutsideTheCodePageOpens) {
    test::App_data app_data;
    // The name mixes letters of three scripts, which a conversion through a single legacy code
    // page would lose. The path has to stay wide all the way to the system call.
    const auto folder = app_data.root() / L"\u0141ukasz \u65e5\u672c \u0416";
    std::filesystem::create_directories(folder);
    {
        Locked_file file(folder / L"settings.json", Mode::read_write_exclusive);
        ASSERT_TRUE(file.is_locked());
        EXPECT_TRUE(file.write_all("{}"));
    }
    EXPECT_EQ(test::read_file(folder / L"settings.json"), "{}");
}

TEST(Locked_file, ReaderWaitsForTheWriterOfAnotherThread) {
    test::App_data app_data;
    const auto path = app_data.root() / L"settings.json";
    // The flag is atomic because it is polled while the reader runs. The text itself is looked at
    // only after join(), which orders the two threads.
    std::atomic<bool> read{false};
    std::optional<std::string> seen;
    // Declared outside the block so that it can be joined after the writer is gone. Joining inside
    // would never end, as the reader waits for the lock the writer holds.
    std::thread reader;
    {
        Locked_file writer(path, Mode::read_write_exclusive);
        ASSERT_TRUE(writer.is_locked());
        reader = std::thread([&] {
            Locked_file file(path, Mode::read_shared);
            seen = file.read_all();
            read = true;
        });
        // The condition is never true, so this simply waits 200 ms and gives the reader time to
        // get in if the lock did not hold it back.
        test::pump_until([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_FALSE(read.load()) << "the reader got in while the writer held the file";
        // Written while the reader is already waiting, so the reader must return this text and not
        // the empty file that was there when it started.
        writer.write_all("whole");
    }
    reader.join();
    EXPECT_EQ(seen, std::optional<std::string>("whole"));
}

TEST(Locked_file, ReadersShareTheFile) {
    test::App_data app_data;
    const auto path = app_data.root() / L"settings.json";
    test::write_file(path, "{}");
    Locked_file first(path, Mode::read_shared);
    std::optional<std::string> second_read;
    // The first object still holds its shared lock during this read. If readers excluded each
    // other, the join would not return.
    std::thread([&] { second_read = Locked_file(path, Mode::read_shared).read_all(); }).join();
    EXPECT_EQ(second_read, std::optional<std::string>("{}"));
}

TEST(Locked_file, ReaderWaitsForTheWriterOfAnotherProcess) {
    test::App_data app_data;
    const auto path = app_data.root() / L"settings.json";
    // The process id keeps the event names of test programs running at the same time apart.
    const std::wstring event = L"pelmot_peer_" + std::to_wstring(GetCurrentProcessId());
    // Both events are created before the peer starts, so they exist when it needs them. They are
    // manual-reset and start unset, so a signal stays visible however late the other side looks.
    HANDLE locked = CreateEventW(nullptr, TRUE, FALSE, (event + L"_locked").c_str());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, (event + L"_release").c_str());
    test::Peer peer(L"hold \"" + path.wstring() + L"\" " + event);
    ASSERT_TRUE(peer.started());
    // The reader may start only once the peer reports that it holds the lock. Otherwise the reader
    // could come first and the check below would prove nothing.
    ASSERT_EQ(WaitForSingleObject(locked, 30'000), WAIT_OBJECT_0);
    std::atomic<bool> read{false};
    std::optional<std::string> seen;
    std::thread reader([&] {
        seen = Locked_file(path, Mode::read_shared).read_all();
        read = true;
    });
    test::pump_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(read.load()) << "the reader got in while the other process held the file";
    // The peer keeps the file until this signal, so it has to come before the join: the reader
    // thread cannot finish earlier.
    SetEvent(release);
    reader.join();
    EXPECT_EQ(peer.wait(), std::optional<DWORD>(0));
    EXPECT_EQ(seen, std::optional<std::string>("written by the peer"));
    CloseHandle(locked);
    CloseHandle(release);
}

TEST(Locked_file, WriteTimeChangesWithEveryWrite) {
    test::App_data app_data;
    const auto path = app_data.root() / L"settings.json";
    // A missing file has no write time at all, which keeps it apart from any time a real file
    // could have.
    EXPECT_EQ(file_write_time(path), std::nullopt);
    test::write_file(path, "{}");
    const auto first = file_write_time(path);
    ASSERT_TRUE(first.has_value());
    // File times have a coarse grain on some file systems: write until the time moves, within a deadline.
    EXPECT_TRUE(test::pump_until([&] {
        // From the second round on the same bytes are written again: it is the write that must
        // move the time, not a difference in content. The temporary object lets go of the file
        // before the time is read.
        Locked_file(path, Mode::read_write_exclusive).write_all("{\"a\": 1}");
        return file_write_time(path) != first;
    }));
}

TEST(Prefs_folder, JoinsAppDataWithMakerAndProduct) {
    test::App_data app_data;
    EXPECT_EQ(prefs_folder("Quorbel Audio", "Pelmot"), app_data.root() / L"Quorbel Audio" / L"Pelmot");
    // The second call must see the change, so the variable is read at each call and not
    // remembered. An empty path stands for "no folder".
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    EXPECT_TRUE(prefs_folder("Quorbel Audio", "Pelmot").empty());
}

} // namespace
} // namespace moxa
