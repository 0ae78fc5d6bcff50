// What open editors cost the host's UI thread, through the built VST3 module as a workstation loads it:
// paints and CPU time per second with nothing moving and with music playing, and how often the host's
// own 10 ms timer on the same thread fires beside them. Run under Wine: wine-run editor_paint_bench.exe.
//
// "Wine's own" leaves DwmFlush as this system has it (it returns at once); the other rows make it wait
// for the refresh of a display of that rate.

#include "tests/hosts/paced_compositor.h"
#include "tests/hosts/vst3/editor_farm.h"

#include <cstdio>
#include <numeric>
#include <string>

namespace {

using namespace pelmot_host;

double seconds_of(const FILETIME& t) {
    return double(ULARGE_INTEGER{{t.dwLowDateTime, t.dwHighDateTime}}.QuadPart) / 1e7;
}

/// CPU time of the whole process and of this (the UI) thread, in seconds.
struct Cpu {
    double process = 0;
    double ui = 0;
    static Cpu now() {
        FILETIME created, ended, kernel, user;
        Cpu c;
        GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
        c.process = seconds_of(kernel) + seconds_of(user);
        GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
        c.ui = seconds_of(kernel) + seconds_of(user);
        return c;
    }
};

struct Row {
    int editors;
    bool playing;
    double hz;
};

void measure(const Row& row, double seconds) {
    pace_compositor(GetModuleHandleW(L"Pelmot.vst3"), row.hz);
    Editor_farm farm(row.editors, row.playing);
    farm.pump_until([] { return false; }, std::chrono::milliseconds(1500)); // settle
    const Cpu cpu0 = Cpu::now();
    const double audio0 = farm.audio_cpu_seconds();
    const long fires0 = farm.timer_fires();
    const std::vector<long> paints0 = farm.paints();
    const auto start = std::chrono::steady_clock::now();
    farm.pump_until([] { return false; }, std::chrono::milliseconds(long(seconds * 1000)));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Cpu cpu1 = Cpu::now();
    const std::vector<long> paints1 = farm.paints();
    long paints = 0;
    long least = -1;
    for (std::size_t i = 0; i < paints1.size(); ++i) {
        const long p = paints1[i] - paints0[i];
        paints += p;
        least = least < 0 ? p : std::min(least, p);
    }
    const double audio = farm.audio_cpu_seconds() - audio0;
    std::printf("%7d  %-7s  %-10s  %10.1f  %12.1f  %12.1f  %13.3f  %11.3f  %10.1f\n", row.editors,
                row.playing ? "playing" : "still",
                row.hz > 0 ? (std::to_string(int(row.hz)) + " Hz").c_str() : "Wine's own", paints / elapsed,
                least / elapsed, paints / elapsed / row.editors,
                (cpu1.process - cpu0.process - audio) / elapsed, (cpu1.ui - cpu0.ui) / elapsed,
                (farm.timer_fires() - fires0) / elapsed);
    std::fflush(stdout);
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a tool that fails ends with the runtime's report
int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (!Loaded_module::get().module) {
        std::fprintf(stderr, "cannot load the module: %s\n", Loaded_module::get().error.c_str());
        return 1;
    }
    std::printf("%.0f s a row; CPU without the audio thread's, in seconds per second\n", seconds);
    std::printf("%7s  %-7s  %-10s  %10s  %12s  %12s  %13s  %11s  %10s\n", "editors", "music", "display",
                "paints/s", "least/editor", "per editor", "CPU (process)", "CPU (UI)", "timer/s");
    for (const Row& row : {Row{1, false, 0}, Row{1, true, 0}, Row{1, false, 144}, Row{1, true, 144},
                           Row{16, false, 0}, Row{16, false, 144}, Row{16, true, 0}, Row{16, true, 144}})
        measure(row, seconds);
    return 0;
}
