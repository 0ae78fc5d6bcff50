/*
 * Puts the load of a busy host session on one thread. The constructor pairs each instance with a
 * window, then starts a thread timer and, if asked, an audio thread running _play(). Timer fires
 * and paints advance only while this thread handles messages, so callers measure around
 * pump_until().
 */
#include "tests/hosts/vst3/editor_farm.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace pelmot_host {
namespace {

constexpr double rate = 48000;
constexpr int block = 480; // 10 ms
constexpr UINT timer_period_ms = 10;

// A timer callback gets no user pointer, so the count is shared by the whole process; each new
// farm zeroes it.
std::atomic<long> fires{0};

void CALLBACK count_fire(HWND, UINT, UINT_PTR, DWORD) {
    ++fires;
}

} // namespace

Editor_farm::Editor_farm(int editors, bool playing) {
    fires = 0;
    for (int i = 0; i < editors; ++i) {
        instances.push_back(std::make_unique<Instance>(rate, block));
        if (!instances.back()->ok())
            throw std::runtime_error("cannot load the module: " + Loaded_module::get().error);
        windows.push_back(std::make_unique<Editor_window>(*instances.back()));
        // Side by side, as far as the screen goes; the rest overlap.
        RECT frame{};
        GetWindowRect(windows.back()->host, &frame);
        // With a 1920 pixel screen and 332 pixel windows there are 5 columns, so i = 7 lands in
        // column 2, row 1. The minimum of 1 avoids dividing by zero when a window is wider than
        // the screen.
        const int columns = std::max(1, GetSystemMetrics(SM_CXSCREEN) / int(frame.right - frame.left));
        SetWindowPos(windows.back()->host, nullptr, (i % columns) * (frame.right - frame.left),
                     (i / columns) * (frame.bottom - frame.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    _timer = SetTimer(nullptr, 0, timer_period_ms, &count_fire);
    // Started last, because _play() reads instances without a lock and the vector must no longer
    // grow.
    if (playing)
        _audio = std::thread([this] { _play(); });
}

Editor_farm::~Editor_farm() {
    // The audio thread must end before the instances it processes are destroyed.
    _stop = true;
    if (_audio.joinable())
        _audio.join();
    if (_timer)
        KillTimer(nullptr, _timer);
    windows.clear();
    instances.clear();
}

bool Editor_farm::pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    return moxa::test::pump_until(done, deadline);
}

long Editor_farm::timer_fires() const {
    return fires.load();
}

std::vector<long> Editor_farm::paints() const {
    std::vector<long> out;
    for (const auto& w : windows)
        out.push_back(w->painted());
    return out;
}

void Editor_farm::_play() {
    // A tone whose level swells and falls, at another phase in each instance, so that every block brings
    // every meter a new peak.
    std::vector<Channels> inputs(instances.size(), Channels(2, std::vector<float>(block)));
    long long n = 0;
    auto due = std::chrono::steady_clock::now();
    while (!_stop) {
        for (std::size_t k = 0; k < instances.size(); ++k) {
            for (int i = 0; i < block; ++i) {
                const double t = double(n + i) / rate;
                const double level =
                    0.1 + 0.8 * std::abs(std::sin(std::numbers::pi * (0.7 * t + 0.13 * double(k))));
                inputs[k][0][i] = inputs[k][1][i] = float(level * std::sin(2 * std::numbers::pi * 220 * t));
            }
            instances[k]->process(inputs[k]);
        }
        n += block;
        // Kernel plus user time since the thread began, in units of 100 ns: 3,000,000 units make
        // 0.3 s.
        FILETIME created, ended, kernel, user;
        if (GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user))
            _audio_cpu = double(ULARGE_INTEGER{{kernel.dwLowDateTime, kernel.dwHighDateTime}}.QuadPart +
                                ULARGE_INTEGER{{user.dwLowDateTime, user.dwHighDateTime}}.QuadPart) /
                         1e7;
        // Stepping from the previous due time keeps one late block from delaying all later ones;
        // an overdue loop runs on without sleeping.
        due += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due);
    }
}

} // namespace pelmot_host
