/*
 * Drives tests that put a plug-in through rough host behaviour, and measures what stays in the
 * process afterwards. Scenarios draw their input from seeded rounds, so the shared run options
 * have to be set before the rounds start. Leak checks compare two snapshots of the process's
 * resources, the later one taken once surplus threads have had time to end, and allow small
 * margins for caches. Reload cycles run on worker threads that outlive each cycle, and the
 * snapshots are taken on the calling thread between jobs. One check needs a process with no
 * fiber-local slot left, so it runs in a child process.
 */
#include "tests/hostile/hostile_host.h"
#include "tests/hosts/module_export.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>
#include <xmmintrin.h>

#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace pelmot_hostile {

Run_options& run_options() {
    // Built on first use and returned by reference, so what the command line writes here is what
    // later rounds read.
    static Run_options options;
    return options;
}

void for_each_round(const std::function<void(Rng&, std::uint64_t seed)>& round) {
    const auto& options = run_options();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int r = 0;
    for (;; ++r) {
        const bool more_rounds = r < options.rounds;
        const bool more_time = options.seconds > 0 && elapsed() < options.seconds;
        // The loop ends only when both limits are used up. With rounds 5 and seconds 2, five quick
        // rounds go on until two seconds have passed, while five slow ones all run even if they
        // take longer.
        if (r > 0 && !more_rounds && !more_time)
            break;
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(r);
        // The trace lives until the end of this pass, so a failure inside `round` carries the
        // seed.
        SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with --seed=" + std::to_string(seed) +
                     " --rounds=1)");
        // A new generator each round keeps a round independent of those before it: with seed 40,
        // the third round draws exactly what a run with seed 42 draws first.
        Rng rng(seed);
        round(rng, seed);
        // This looks at the whole test, so a failure recorded before the loop also ends it after
        // one round.
        if (::testing::Test::HasFailure())
            return;
    }
    std::printf("%d rounds in %.1f s from seed %llu\n", r, elapsed(),
                static_cast<unsigned long long>(options.seed));
}

int uniform(Rng& rng, int lo, int hi) {
    // The distribution is built anew for each call, so the generator holds all the random state.
    // `lo` must not be above `hi`.
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

double uniform_real(Rng& rng, double lo, double hi) {
    // The upper end is exclusive, unlike in `uniform`.
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

bool chance(Rng& rng, double p) {
    return std::bernoulli_distribution(p)(rng);
}

tresult PLUGIN_API Raw_queue::getPoint(int32 index, int32& offset, ParamValue& value) {
    // A rejected index leaves `offset` and `value` as the caller had them.
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    offset = points[static_cast<std::size_t>(index)].offset;
    value = points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API Raw_queue::addPoint(int32 offset, ParamValue value, int32& index) {
    // The index is read before the append, so it is the new point's own position; nothing is
    // sorted or merged by offset.
    index = getPointCount();
    points.push_back({offset, value});
    return kResultOk;
}

IParamValueQueue* PLUGIN_API Raw_changes::getParameterData(int32 index) {
    // The bound is `_used`, not the size of `_queues`: after `clear` the old queues are still
    // there, but they no longer belong to the block.
    if (index < 0 || static_cast<std::size_t>(index) >= _used)
        return nullptr;
    return _queues[static_cast<std::size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API Raw_changes::addParameterData(const ParamID& id, int32& index) {
    // When one id has several queues, the first is returned, so points added through this
    // interface never open a duplicate.
    for (std::size_t q = 0; q < _used; ++q)
        if (_queues[q]->id == id) {
            index = static_cast<int32>(q);
            return _queues[q].get();
        }
    // The pool grows only when every queue is in use. The queues sit behind unique_ptr, so
    // pointers already handed out stay valid when the vector reallocates.
    if (_used == _queues.size())
        _queues.push_back(std::make_unique<Raw_queue>(id));
    auto& queue = *_queues[_used];
    // A reused queue still holds the id and points of an earlier block, so both are reset before
    // it is handed out.
    queue.id = id;
    queue.points.clear();
    index = static_cast<int32>(_used++);
    return &queue;
}

// For example, two plain adds for id 7 give one queue with two points, and a third with `separate`
// opens a second queue. A later plain add for id 7 goes to the first queue again.
void Raw_changes::add(ParamID id, int32 offset, ParamValue value, bool separate) {
    Raw_queue* queue = nullptr;
    if (!separate)
        for (std::size_t q = 0; q < _used && !queue; ++q)
            if (_queues[q]->id == id)
                queue = _queues[q].get();
    if (!queue) {
        if (_used == _queues.size())
            _queues.push_back(std::make_unique<Raw_queue>(id));
        queue = _queues[_used++].get();
        queue->id = id;
        queue->points.clear();
    }
    queue->points.push_back({offset, value});
}

bool Raw_changes::last(ParamID id, ParamValue& value) const {
    bool found = false;
    // There is no early exit, so a later queue of the same id overrides an earlier one. "Last"
    // means the order of insertion, not the highest offset, and `value` is untouched when nothing
    // is found.
    for (std::size_t q = 0; q < _used; ++q)
        if (_queues[q]->id == id && !_queues[q]->points.empty()) {
            value = _queues[q]->points.back().value;
            found = true;
        }
    return found;
}

namespace {
// A quiet NaN with a payload that arithmetic never produces.
constexpr std::uint32_t guard_bits = 0x7fd1e5a5u;
// Differs from `guard_bits`, so an unwritten sample copied into a guard zone still shows as
// damage.
constexpr std::uint32_t fill_bits = 0x7fd2e5a5u;

float from_bits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The patterns have to be compared as integers: they are NaNs, and a NaN never compares equal to
// itself as a float.
std::uint32_t bits_of(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
} // namespace

// With capacity 512 each vector holds 640 floats, the samples at 64 to 575. The pointers lead into
// these vectors, which therefore must not be resized afterwards.
Guarded_channels::Guarded_channels(int channels, int capacity) : _capacity(capacity) {
    for (int c = 0; c < channels; ++c)
        _storage.emplace_back(static_cast<std::size_t>(capacity + 2 * guard));
    for (int c = 0; c < channels; ++c)
        _pointers.push_back(channel(c));
    arm();
}

void Guarded_channels::arm() {
    for (auto& s : _storage) {
        // The fill covers the guards too, so the guard pattern has to be written after it.
        std::fill(s.begin(), s.end(), from_bits(fill_bits));
        std::fill_n(s.begin(), guard, from_bits(guard_bits));
        std::fill_n(s.end() - guard, guard, from_bits(guard_bits));
    }
}

std::string Guarded_channels::damaged_guard() const {
    for (std::size_t c = 0; c < _storage.size(); ++c) {
        const auto& s = _storage[c];
        for (std::size_t i = 0; i < s.size(); ++i) {
            const bool in_guard = i < guard || i >= s.size() - guard;
            if (in_guard && bits_of(s[i]) != guard_bits) {
                std::ostringstream out;
                // The position is relative to the channel's first sample: with capacity 512, index
                // 63 reads as -1 and index 576 as 512, the first place past the end.
                out << "channel " << c << " written at " << static_cast<long>(i) - guard << " of "
                    << _capacity;
                return out.str();
            }
        }
    }
    return {};
}

// `samples` must not exceed the capacity. A sample counts as written once its bits differ from the
// fill, so written silence counts as well.
int Guarded_channels::first_unwritten(int c, int samples) const {
    const float* data = _storage[static_cast<std::size_t>(c)].data() + guard;
    for (int i = 0; i < samples; ++i)
        if (bits_of(data[i]) == fill_bits)
            return i;
    return -1;
}

Fp_mode fp_mode() {
    Fp_mode mode{};
    constexpr std::uint32_t exception_flags = 0x3f;
    // Without the mask, two readings would differ as soon as a calculation in between was inexact.
    // The x87 control word needs none, because its sticky flags live in the status word.
    mode.mxcsr = _mm_getcsr() & ~exception_flags;
    __asm__ volatile("fnstcw %0" : "=m"(mode.x87));
    return mode;
}

void set_fp_mode(const Fp_mode& mode) {
    // `fp_mode` saved the word with its flags cleared, so restoring it also clears the flags
    // raised since.
    _mm_setcsr(mode.mxcsr);
    __asm__ volatile("fldcw %0" : : "m"(mode.x87));
}

std::string describe(const Fp_mode& mode) {
    char text[64];
    std::snprintf(text, sizeof text, "MXCSR %#06x, x87 %#06x", mode.mxcsr, mode.x87);
    return text;
}

std::string c_locale() {
    // A null locale only asks for the current one and changes nothing.
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name ? name : "";
}

namespace {

// Matches the layout of the system's counted string. Both lengths are in bytes, not characters,
// and the text need not end in a zero.
struct UNICODE_STRING_VIEW {
    USHORT length;
    USHORT maximum_length;
    const wchar_t* buffer;
};

template <class Each>
void each_thread(Each&& each) {
    // A thread snapshot covers the whole system whatever process id is given, hence the owner
    // check below. When it fails, `each` is not called at all.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self)
            each(entry.th32ThreadID);
    CloseHandle(snapshot);
}

void* thread_start(DWORD id) {
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int start_address_class = 9;
    static const auto query =
        pelmot_host::export_of<Query>(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread");
    void* start = nullptr;
    // A thread can end between the snapshot and this call; its start address then stays null.
    if (HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id)) {
        if (query)
            query(thread, start_address_class, static_cast<void*>(&start), sizeof start, nullptr);
        CloseHandle(thread);
    }
    return start;
}

HMODULE module_at(void* address) {
    HMODULE module = nullptr;
    // The flags make the call take an address instead of a name and leave the reference count
    // alone. A counted handle would keep the module loaded and spoil the unload checks.
    if (address)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &module);
    return module;
}

bool started_in_this_program(DWORD id) {
    // An unknown start address gives a null module, which never equals the program's own, so such
    // a thread is counted rather than overlooked.
    return module_at(thread_start(id)) == GetModuleHandleW(nullptr);
}

BOOL CALLBACK count_child(HWND, LPARAM counter) {
    ++*reinterpret_cast<unsigned long*>(counter);
    return TRUE;
}

BOOL CALLBACK count_window(HWND window, LPARAM counter) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<unsigned long*>(counter);
        // EnumChildWindows descends through all levels by itself, so `count_child` need not
        // recurse.
        EnumChildWindows(window, count_child, counter);
    }
    return TRUE;
}

} // namespace

Resource_counts resource_counts() {
    Resource_counts counts;
    HANDLE process = GetCurrentProcess();
    DWORD handles = 0;
    // A count of zero is treated as no answer, since a running process holds handles.
    if (GetProcessHandleCount(process, &handles) && handles > 0) {
        counts.handles = handles;
    } else {
        // Handle values are multiples of four, so this asks 16383 candidates; the call fails for a
        // value that is no open handle.
        for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
            DWORD flags = 0;
            if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
                ++counts.handles;
        }
    }
    for (char* at = nullptr;;) {
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQuery(at, &region, sizeof region) == 0)
            break;
        if (region.State == MEM_COMMIT)
            counts.committed_pages_bytes += region.RegionSize;
        // Each step continues where the last region ended, until VirtualQuery fails above the
        // highest user address.
        at = static_cast<char*>(region.BaseAddress) + region.RegionSize;
    }
    // Each slot is freed at once, so measuring does not raise the next reading itself.
    const DWORD fls = FlsAlloc(nullptr);
    FlsFree(fls);
    counts.fls_slot = fls;
    const DWORD tls = TlsAlloc();
    TlsFree(tls);
    counts.tls_slot = tls;
    counts.gdi_objects = GetGuiResources(process, GR_GDIOBJECTS);
    counts.user_objects = GetGuiResources(process, GR_USEROBJECTS);
    EnumWindows(count_window, reinterpret_cast<LPARAM>(&counts.windows));
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        counts.committed_bytes = memory.PrivateUsage > 0 ? memory.PrivateUsage : memory.PagefileUsage;
    // GoogleTest starts a watcher thread of its own for threads that used its assertions; that one
    // and any other started in this program apart from the caller are the host's, not the plug-in's.
    each_thread([&](DWORD id) {
        if (id == GetCurrentThreadId() || !started_in_this_program(id))
            ++counts.threads;
    });
    return counts;
}

std::string describe(const Resource_counts& c) {
    std::ostringstream out;
    out << c.threads << " threads, " << c.handles << " handles, " << c.windows << " windows, "
        << c.gdi_objects << " GDI and " << c.user_objects << " USER objects, " << c.committed_bytes / 1024
        << " KiB committed (" << c.committed_pages_bytes / 1024 << " KiB of pages), next slots FLS "
        << c.fls_slot << " and TLS " << c.tls_slot;
    return out.str();
}

std::string thread_origins() {
    std::ostringstream out;
    // Lists every thread of the process, including those `resource_counts` leaves out. A start
    // address outside any loaded module shows as "?".
    each_thread([&](DWORD id) {
        void* start = thread_start(id);
        wchar_t name[MAX_PATH] = L"?";
        if (HMODULE module = module_at(start))
            GetModuleFileNameW(module, name, MAX_PATH);
        char text[MAX_PATH];
        WideCharToMultiByte(CP_UTF8, 0, name, -1, text, sizeof text, nullptr, nullptr);
        out << id << ": " << start << " " << text << "\n";
    });
    return out.str();
}

std::string handle_types() {
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int type_information_class = 2;
    static const auto query = pelmot_host::export_of<Query>(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject");
    std::map<std::string, int> types;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        const auto handle = reinterpret_cast<HANDLE>(value);
        if (!GetHandleInformation(handle, &flags))
            continue;
        alignas(8) unsigned char buffer[1024] = {};
        std::string name = "?";
        // A negative status means failure, and the handle is then counted under "?".
        if (query && query(handle, type_information_class, buffer, sizeof buffer, nullptr) >= 0) {
            // The information starts with the type's name as a counted UTF-16 string.
            const auto* text = reinterpret_cast<const UNICODE_STRING_VIEW*>(buffer);
            name.clear();
            // The length is in bytes: "Event" has length 10 and gives five characters.
            for (USHORT i = 0; i < text->length / 2; ++i)
                name += static_cast<char>(text->buffer[i]);
        }
        ++types[name];
    }
    std::ostringstream out;
    for (const auto& [name, count] : types)
        out << name << " " << count << ", ";
    return out.str();
}

Resource_counts settled_counts(unsigned long threads, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    // One snapshot is taken whatever the deadline, so a deadline of zero simply measures. When
    // time runs out the surplus is returned, and the caller's checks report it.
    auto counts = resource_counts();
    while (counts.threads > threads && std::chrono::steady_clock::now() < until) {
        // Peeking also delivers messages sent from other threads, so a thread blocked on a window
        // of this one can go on and end.
        pump_messages();
        std::this_thread::yield();
        counts = resource_counts();
    }
    return counts;
}

void expect_no_growth(const Resource_counts& before, const Resource_counts& after) {
    std::printf("  before: %s\n  after:  %s\n", describe(before).c_str(), describe(after).c_str());
    // The types are read at this moment and are not part of `after`.
    std::printf("  handles now: %s\n", handle_types().c_str());
    EXPECT_LE(after.threads, before.threads) << thread_origins();
    // The margin is inclusive: from 100 handles, 108 passes and 109 fails.
    EXPECT_LE(after.handles, before.handles + 8);
    EXPECT_LE(after.windows, before.windows);
    EXPECT_LE(after.gdi_objects, before.gdi_objects + 4);
    EXPECT_LE(after.user_objects, before.user_objects + 4);
    EXPECT_LE(after.committed_bytes, before.committed_bytes + 12 * mebibyte);
}

namespace {

/// A host thread that runs the jobs it is given one at a time and lives until it is destroyed.
class Host_thread {
public:
    Host_thread() : _thread([this] { _run(); }) {}
    ~Host_thread() {
        {
            std::lock_guard lock(_mutex);
            // Set under the lock so that the worker cannot test its condition, miss the
            // notification and then sleep for good.
            _stop = true;
        }
        _changed.notify_all();
        _thread.join();
    }
    Host_thread(const Host_thread&) = delete;
    Host_thread& operator=(const Host_thread&) = delete;

    /// Runs `job` there and waits for it; false when it did not finish by the deadline.
    bool run(std::function<void()> job, std::chrono::seconds deadline) {
        std::unique_lock lock(_mutex);
        // A non-empty `_job` means the worker is busy, and the worker empties it when done. So the
        // job must not be empty, and only one caller may use the thread at a time; after a false
        // result the old job may still be running.
        _job = std::move(job);
        _changed.notify_all();
        return _changed.wait_for(lock, deadline, [this] { return !_job; });
    }

private:
    void _run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _changed.wait(lock, [this] { return _stop || _job; });
            if (_stop)
                return;
            // The job runs without the lock, because `wait_for` must take the mutex again before
            // it can report a missed deadline.
            lock.unlock();
            _job();
            lock.lock();
            // Cleared only after the job has returned, since this is what `run` waits for.
            _job = nullptr;
            _changed.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::function<void()> _job;
    bool _stop = false;
    // Declared last so that the mutex, condition, job and stop flag exist before the new thread
    // enters `_run`.
    std::thread _thread;
};

} // namespace

void expect_unloads_from_host_threads(const wchar_t* module_file, const std::function<void(int cycle)>& cycle,
                                      int cycles_per_round) {
    constexpr int host_threads = 3;
    // A cycle under Wine takes well under a second; this is for a machine with every core busy.
    constexpr auto deadline = std::chrono::seconds(60);
    std::vector<std::unique_ptr<Host_thread>> threads;
    for (int t = 0; t < host_threads; ++t)
        threads.push_back(std::make_unique<Host_thread>());
    int cycles = 0;
    const auto run_one = [&] {
        // Cycles 0, 1 and 2 go to threads 0, 1 and 2, and cycle 3 to thread 0 again.
        const int n = cycles++;
        // A failed ASSERT leaves only this lambda, so both loops below check for failure
        // themselves.
        ASSERT_TRUE(threads[static_cast<std::size_t>(n % host_threads)]->run([&] { cycle(n); }, deadline))
            << "cycle " << n << " did not end";
        ASSERT_EQ(GetModuleHandleW(module_file), nullptr) << "still loaded after cycle " << n;
    };
    // The first cycle on each thread fills what the host and the system keep for it.
    for (int t = 0; t < host_threads; ++t) {
        run_one();
        if (::testing::Test::HasFailure())
            return;
    }
    // With a zero deadline this is a plain snapshot, taken after the warm-up so that what the
    // first loads cache is not held against later cycles.
    const auto before = settled_counts(0, std::chrono::milliseconds(0));
    for_each_round([&](Rng&, std::uint64_t) {
        for (int i = 0; i < cycles_per_round && !::testing::Test::HasFailure(); ++i)
            run_one();
    });
    const auto after = settled_counts(before.threads, std::chrono::seconds(5));
    std::printf("%d cycles on %d host threads\n  before: %s\n  after:  %s\n", cycles, host_threads,
                describe(before).c_str(), describe(after).c_str());
    EXPECT_LE(after.threads, before.threads) << thread_origins();
    EXPECT_LE(after.handles, before.handles + 8) << cycles << " cycles; " << handle_types();
    EXPECT_LE(after.windows, before.windows);
    // After the warm-up Wine takes some 2 MiB once, and the heaps grow by a step or two. What the
    // graphics library and the C++ runtime keep for the process's life (some 6 KiB a load, which a
    // module that really unloads makes anew each time) is given back at unload, so a cycle that
    // leaves even 1 KiB behind is a leak.
    constexpr std::uint64_t once = 2 * mebibyte + std::uint64_t{128} * 1024;
    constexpr std::uint64_t allowed_per_cycle = 1024;
    // 103 cycles may add 2048 + 128 + 103 = 2279 KiB. A steady leak of 4 KiB a cycle first exceeds
    // the limit at 730 cycles, so small leaks need a long run to show.
    EXPECT_LE(after.committed_pages_bytes,
              before.committed_pages_bytes + once + allowed_per_cycle * static_cast<std::uint64_t>(cycles))
        << cycles << " cycles";
    // A slot lost in every cycle breaks this after three cycles: from slot 7 the next free one
    // would be 10, above the allowed 9.
    EXPECT_LE(after.fls_slot, before.fls_slot + 2) << cycles << " cycles";
    EXPECT_LE(after.tls_slot, before.tls_slot + 2) << cycles << " cycles";
}

int scan_child_main() {
    int taken = 0;
    // The slots are kept on purpose until the process ends, so the scan meets an exhausted table.
    while (FlsAlloc(nullptr) != FLS_OUT_OF_INDEXES)
        ++taken;
    std::printf("%d fiber-local slots taken\n", taken);
    // Flushed before the scan, because buffered text would be lost if the parent had to terminate
    // the child.
    std::fflush(stdout);
    return scan_module() ? 0 : 1;
}

int scan_without_fiber_slots(std::chrono::milliseconds deadline) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The quotes keep a program path with spaces together as one argument.
    std::wstring command = L"\"" + std::wstring(program) + L"\" ";
    for (const char* c = scan_child_option; *c != 0; ++c)
        command += static_cast<wchar_t>(*c);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The
    // result -2 tells a child that never started from one that ran out of time.
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &child))
        return -2;
    CloseHandle(child.hThread);
    DWORD code = 0;
    if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(deadline.count())) == WAIT_OBJECT_0) {
        GetExitCodeProcess(child.hProcess, &code);
    } else {
        TerminateProcess(child.hProcess, 4);
        // TerminateProcess only starts the ending; the wait makes sure the child is gone before
        // the test goes on. The exit code given to it is not reported, as -1 takes its place.
        WaitForSingleObject(child.hProcess, INFINITE);
        code = static_cast<DWORD>(-1);
    }
    CloseHandle(child.hProcess);
    return static_cast<int>(code);
}

void pump_messages() {
    MSG message;
    // The null window takes in every window of this thread and messages posted to the thread
    // itself. The call does not block, so the loop ends once the queue is empty.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace pelmot_hostile
