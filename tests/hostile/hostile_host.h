#pragma once
// What a hostile workstation needs beside the test host's loading code: the run's seed and length,
// raw parameter queues that keep whatever order and values they are given, channel buffers with guard
// zones, the host's floating-point mode and locale, and the process's resource counts.

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "tests/hosts/vst3/vst3_test_host.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace pelmot_hostile {

using namespace Steinberg;
using namespace Steinberg::Vst;

/// Set from the command line (hostile_main.cpp).
struct Run_options {
    std::uint64_t seed = 1;
    /// Rounds of each scenario; a long run raises it or gives `seconds`.
    int rounds = 1;
    /// When above zero, each scenario repeats rounds until this much time has passed.
    double seconds = 0;
};
Run_options& run_options();

using Rng = std::mt19937_64;

/// Runs `round` with the seeds seed, seed + 1, ... for the rounds or the seconds asked for, at least
/// once, and stops at the first failure. The failing seed is in the failure's trace: `--seed=S
/// --rounds=1` repeats that round alone.
void for_each_round(const std::function<void(Rng&, std::uint64_t seed)>& round);

/// A whole number in [lo, hi].
int uniform(Rng& rng, int lo, int hi);
double uniform_real(Rng& rng, double lo, double hi);
bool chance(Rng& rng, double p);

/// One parameter's points exactly as given: unsorted, repeated, outside the block, not a number.
class Raw_queue : public U::ImplementsNonDestroyable<U::Directly<IParamValueQueue>> {
public:
    explicit Raw_queue(ParamID id) : id(id) {}
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override;
    tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override;

    struct Point {
        int32 offset;
        ParamValue value;
    };
    ParamID id;
    std::vector<Point> points;
};

/// A block's parameter changes; also takes the plug-in's output parameters.
class Raw_changes : public U::ImplementsNonDestroyable<U::Directly<IParameterChanges>> {
public:
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(_used); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;

    /// Adds a point to the queue of `id`, making one (a second queue of one id is a hostile host's
    /// right too: `separate` makes a new one even when the id has a queue).
    void add(ParamID id, int32 offset, ParamValue value, bool separate = false);
    /// The last value of the last queue of `id`; false when there is none.
    bool last(ParamID id, ParamValue& value) const;
    void clear() { _used = 0; }

private:
    std::vector<std::unique_ptr<Raw_queue>> _queues; ///< reused; only the first `_used` count
    std::size_t _used = 0;
};

/// Channels of up to `capacity` samples, each inside guard zones filled with a pattern that no
/// processing writes; `guards_intact` tells whether anything wrote outside the channels.
class Guarded_channels {
public:
    static constexpr int guard = 64;
    Guarded_channels(int channels, int capacity);
    float* channel(int c) { return _storage[static_cast<std::size_t>(c)].data() + guard; }
    float** pointers() { return _pointers.data(); }
    int channels() const { return static_cast<int>(_storage.size()); }
    int capacity() const { return _capacity; }
    /// Refills the guards and fills the channels with a pattern of their own.
    void arm();
    /// Empty when intact, else where it was written.
    std::string damaged_guard() const;
    /// The first of the first `samples` of channel `c` that still holds the pattern `arm` left; -1
    /// when all were written.
    int first_unwritten(int c, int samples) const;

private:
    int _capacity;
    std::vector<std::vector<float>> _storage;
    std::vector<float*> _pointers;
};

/// One process call as a workstation without transport makes it.
using pelmot_host::play;

/// The caller's SSE and x87 control words: the modes, not the sticky exception flags, which any
/// arithmetic raises.
struct Fp_mode {
    std::uint32_t mxcsr;
    std::uint16_t x87;
    bool operator==(const Fp_mode&) const = default;
};
Fp_mode fp_mode();
void set_fp_mode(const Fp_mode& mode);
std::string describe(const Fp_mode& mode);

/// The C runtime's locale of every category, as one text.
std::string c_locale();

/// What the process holds. Wine gives no GDI or USER object counts (they read 0) and no handle count,
/// so the handles are counted by asking each handle value, and the windows are counted instead.
struct Resource_counts {
    unsigned long handles = 0;
    unsigned long gdi_objects = 0;
    unsigned long user_objects = 0;
    unsigned long windows = 0; ///< this process's top-level windows and all their descendants
    unsigned long threads = 0;
    std::uint64_t committed_bytes = 0;
    /// Every committed page of the address space, as VirtualQuery finds it (Wine's process memory
    /// counters read 0): what a module's image, heap and mappings take counts here.
    std::uint64_t committed_pages_bytes = 0;
    /// The fiber- and thread-local slots the next allocation would take: the lowest free ones, which
    /// climb when slots are taken and never given back.
    unsigned long fls_slot = 0;
    unsigned long tls_slot = 0;
};
Resource_counts resource_counts();
std::string describe(const Resource_counts& counts);
/// Where each of the process's threads started: the module of its start address.
std::string thread_origins();
/// The process's handles counted by object type ("Event 12, Key 3, ...").
std::string handle_types();

/// Waits until the thread count is at most `threads` or the deadline passes (threads that were asked
/// to stop end a little later); returns the counts then.
Resource_counts settled_counts(unsigned long threads, std::chrono::milliseconds deadline);

/// One mebibyte, for the memory margins.
constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

/// An editor scenario keeps nothing once its views are gone: no thread, and handles, windows, GDI and
/// USER objects and memory within a small margin of `before` (what caches fill is in `before`).
void expect_no_growth(const Resource_counts& before, const Resource_counts& after);

/// How a reload cycle's host ends the editor before it unloads the module: after some frames, at once
/// (the settings load the editor starts still in flight), or by letting it go without closing it.
enum class Editor_end { after_frames, at_once, without_close };

/// Runs `cycle` (the module loaded, used and unloaded) once on each of three host threads, then
/// `cycles_per_round` times each round, in turn on those threads, which live on between the cycles as a
/// host's threads do. After every cycle the module named `module_file` must be gone from the process,
/// and at the end the handles, the committed pages and the fiber- and thread-local slots must be within
/// a small constant of what they were after the first three cycles, whatever the number of cycles.
/// `cycle` gets the number of the cycle (0, 1, ...).
void expect_unloads_from_host_threads(const wchar_t* module_file, const std::function<void(int cycle)>& cycle,
                                      int cycles_per_round);

/// Handles the window messages waiting on this thread.
void pump_messages();

/// A host's plug-in scan, as each program defines it for its module: load the module, ask its factory
/// what it holds, unload it. False when a step failed or the module is still in the process afterwards.
bool scan_module();

/// The option that makes this program the child of `scan_without_fiber_slots`.
inline constexpr const char* scan_child_option = "--scan-without-fiber-slots";

/// [child process] Takes every fiber-local slot the process has left, then scans the module; the
/// child's exit code: 0 when the scan ended and the module unloaded, 1 otherwise.
int scan_child_main();

/// Runs this program again as a child that scans the module with no fiber-local slot free, and waits
/// for it until the deadline. The child's exit code, or -1 when it had not ended by then (it is
/// ended, so that a hanging unload fails the test instead of hanging it).
int scan_without_fiber_slots(std::chrono::milliseconds deadline);

} // namespace pelmot_hostile
