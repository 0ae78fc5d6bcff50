// Audio as a hostile workstation plays it: odd and changing rates, a different block size in every
// call, in-place and separate buffers inside guard zones, wild automation with bypass and power
// toggling, input that is not a number, infinite, denormal or huge, setups from another thread while
// it plays, and no transport. The host's floating-point mode and locale must come back as they were
// from every call.

#include "tests/hostile/hostile_host.h"
#include "tests/hosts/vst3/vst3_test_host.h"
#include "tests/support/comma_locale.h"
#include "tests/support/deadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

namespace pelmot_hostile {
namespace {

using pelmot_host::Instance;

// Sends generated blocks to the processor through play and checks the sound that comes back.
// block_size, wild_value, input_kind and fill_input shape a block; Guarded_channels holds its
// audio and Raw_changes its parameter points, which each loop clears between blocks so that old
// points are not sent again. track_bypass follows the bypass state the processor should have
// reached, which decides when bad input may still be heard. Recovery is judged against a fresh
// instance given the same settings and tone, by level and not sample by sample.
constexpr ParamID bypass_id = 0x60000001;
// Ids run from 0 to param_count - 1, so an id is also the index into the settings arrays below.
// Bypass lies outside that range and has to be added by hand.
constexpr int param_count = 5;
constexpr ParamID enabled_id = 0;

constexpr std::array<double, 11> rates = {1234.5678, 8000,  11025,  22050,  44100, 48000,
                                          88200,     96000, 192000, 384000, 768000};
constexpr std::array<int, 17> sizes = {1,   2,    3,    7,    13,   31,   127,   128,  251,
                                       509, 1021, 2039, 4093, 4096, 8191, 16381, 16384};
constexpr std::array<int, 16> primes = {2,   3,   5,   7,    11,   13,   31,   61,
                                        127, 251, 509, 1021, 2039, 4093, 8191, 16381};

/// Host modes seen in the field: the default, flush-to-zero with denormals-are-zero, rounding
/// toward zero; x87 at full and at double precision.
constexpr std::array<Fp_mode, 4> host_modes = {Fp_mode{0x1f80, 0x037f}, Fp_mode{0x9fc0, 0x037f},
                                               Fp_mode{0x7f80, 0x027f}, Fp_mode{0x1f80, 0x027f}};

// Gives 1 to max_block, which must be at least 1. Case 2 relies on primes being in ascending
// order: each one that fits replaces the last on a coin toss, so large ones win most often. With
// max_block 13 the result is 13 half the time and 11 a quarter of the time; with max_block 1 none
// fits and it stays 1.
int block_size(Rng& rng, int max_block) {
    switch (uniform(rng, 0, 5)) {
    case 0:
        return 1;
    case 1:
        return max_block;
    case 2: {
        int p = 1;
        for (int q : primes)
            if (q <= max_block && chance(rng, 0.5))
                p = q;
        return p;
    }
    default:
        return uniform(rng, 1, max_block);
    }
}

// Out of twenty draws, one is not a number, one infinite, one from -3 to 4, two are 0, two are 1
// and one is the smallest denormal. The other twelve are ordinary values from 0 to 1.
ParamValue wild_value(Rng& rng) {
    switch (uniform(rng, 0, 19)) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return chance(rng, 0.5) ? std::numeric_limits<double>::infinity()
                                : -std::numeric_limits<double>::infinity();
    case 2:
        return uniform_real(rng, -3, 4);
    case 3:
    case 4:
        return 0.0;
    case 5:
    case 6:
        return 1.0;
    case 7:
        return std::numeric_limits<double>::denorm_min();
    default:
        return uniform_real(rng, 0, 1);
    }
}

enum class Input_kind { tone, loud, silence, denormal, not_finite, huge };

Input_kind input_kind(Rng& rng) {
    const int r = uniform(rng, 0, 99);
    if (r < 60)
        return Input_kind::tone;
    if (r < 66)
        return Input_kind::loud;
    if (r < 72)
        return Input_kind::silence;
    if (r < 80)
        return Input_kind::denormal;
    if (r < 92)
        return Input_kind::not_finite;
    return Input_kind::huge;
}

/// Fills the input; true when a sample is not finite.
bool fill_input(Rng& rng, Input_kind kind, float* const* channels, int count, int samples, double& phase,
                double step) {
    bool bad = false;
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < samples; ++i) {
            float x = 0;
            // The channel index shifts the tone by one radian, so the two channels differ and a
            // mix-up between them changes the sound.
            const double tone = std::sin(phase + step * i + c);
            switch (kind) {
            case Input_kind::tone:
                x = static_cast<float>(0.7 * tone + uniform_real(rng, -0.05, 0.05));
                break;
            case Input_kind::loud:
                x = static_cast<float>(1e4 * tone);
                break;
            case Input_kind::silence:
                x = 0;
                break;
            case Input_kind::denormal:
                x = static_cast<float>(tone * 1e-39);
                break;
            case Input_kind::not_finite: {
                // One sample in four stays a finite tone, so a short block of this kind may hold
                // nothing bad at all. That is why bad is set by the sample and not by the kind.
                const int r = uniform(rng, 0, 3);
                x = r == 0   ? std::numeric_limits<float>::quiet_NaN()
                    : r == 1 ? std::numeric_limits<float>::infinity()
                    : r == 2 ? -std::numeric_limits<float>::infinity()
                             : static_cast<float>(tone);
                bad = bad || r < 3;
                break;
            }
            case Input_kind::huge:
                x = chance(rng, 0.5) ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
                break;
            }
            channels[c][i] = x;
        }
    phase = std::fmod(phase + step * samples, 2 * std::numbers::pi);
    return bad;
}

/// The bypass the processor takes from a block: the last finite point of each bypass queue, in order.
void track_bypass(Raw_changes& changes, bool& bypassed) {
    // Each queue is searched from its end for the last finite point, and a later bypass queue
    // overrides an earlier one. The points 1, 0 and NaN leave bypass off: NaN is skipped and 0 is
    // taken. A value of 3 is clamped to 1 and switches it on. A queue without a finite point
    // leaves the state as it was.
    for (int32 q = 0; q < changes.getParameterCount(); ++q) {
        auto* queue = static_cast<Raw_queue*>(changes.getParameterData(q));
        if (queue->id != bypass_id)
            continue;
        for (auto p = queue->points.rbegin(); p != queue->points.rend(); ++p)
            if (std::isfinite(p->value)) {
                bypassed = std::clamp(p->value, 0.0, 1.0) >= 0.5;
                break;
            }
    }
}

/// Settles the instance on fixed settings and a tone for `blocks` blocks, and returns the last `tail`
/// samples of the first channel.
std::vector<float> settle(Instance& plug, int block, int blocks, int tail, double step) {
    Guarded_channels in(plug.channels, block);
    Guarded_channels out(plug.channels, block);
    Raw_changes changes;
    const std::array<ParamValue, param_count> settings = {1.0, 0.5, 0.0, 0.3, 1.0 / 3.0};
    for (ParamID id = 0; id < param_count; ++id)
        changes.add(id, 0, settings[id]);
    changes.add(bypass_id, 0, 0.0);
    std::vector<float> last;
    for (int b = 0; b < blocks; ++b) {
        // The tone comes from the absolute sample position, not from a running phase, so two
        // instances settled with the same arguments hear exactly the same input and their tails
        // can be compared.
        for (int c = 0; c < plug.channels; ++c)
            for (int i = 0; i < block; ++i)
                in.channel(c)[i] = static_cast<float>(0.5 * std::sin(step * (double(b) * block + i) + c));
        play(*plug.processor, in.pointers(), out.pointers(), plug.channels, block, &changes, nullptr);
        changes.clear();
        last.insert(last.end(), out.channel(0), out.channel(0) + block);
        // Trimming only past twice the tail bounds the memory without an erase at every block.
        // With a tail of 2400 and blocks of 4096, the first block is kept whole and the second
        // brings 8192 samples, which are cut to the last 2400.
        if (last.size() > 2 * static_cast<std::size_t>(tail))
            last.erase(last.begin(), last.end() - tail);
    }
    last.erase(last.begin(), last.end() - std::min<std::ptrdiff_t>(tail, std::ssize(last)));
    return last;
}

TEST(HostileAudio, SurvivesOddRatesBlocksBuffersAutomationAndInput) {
    // A host that runs in a locale whose decimal separator is a comma, where the runtime has one.
    const moxa::Comma_locale comma;
    const std::string host_locale = c_locale();
    const Fp_mode entry_mode = fp_mode();
    std::uint64_t calls = 0, samples_played = 0;
    for_each_round([&](Rng& rng, std::uint64_t) {
        const int channels = uniform(rng, 1, 2);
        double rate = chance(rng, 0.3) ? std::exp(uniform_real(rng, std::log(1234.5678), std::log(768000.0)))
                                       : rates[static_cast<std::size_t>(uniform(rng, 0, rates.size() - 1))];
        int max_block = sizes[static_cast<std::size_t>(uniform(rng, 0, sizes.size() - 1))];
        SCOPED_TRACE(::testing::Message()
                     << channels << " channels at " << rate << " Hz, blocks up to " << max_block);
        Instance plug(rate, max_block, channels);
        ASSERT_TRUE(plug.ok());

        // Hosts now and then hand over more than they announced.
        const int overrun = 300;
        auto in = std::make_unique<Guarded_channels>(channels, max_block + overrun);
        auto out = std::make_unique<Guarded_channels>(channels, max_block + overrun);
        Raw_changes changes;
        bool bypassed = false;
        // Time is counted in samples. The two marks start far in the past, so both distances
        // exceed reach from the first call, and its output is checked unless its own block moves
        // them both.
        std::int64_t now = 0, bypass_seen = -1'000'000'000, bad_seen = -1'000'000'000;
        double phase = 0;
        auto tone_step = [](double r) { return 2 * std::numbers::pi * std::min(441.0, r / 7) / r; };
        double step = tone_step(rate);
        // Half a second of audio within fixed bounds: 8000 Hz is raised from 4000 to 20000
        // samples, 48000 Hz gets 24000, and 768000 Hz is cut from 384000 to 200000.
        const std::int64_t budget =
            std::clamp<std::int64_t>(static_cast<std::int64_t>(rate / 2), 20000, 200000);
        while (now < budget) {
            if (chance(rng, 0.01)) {
                // Prepared again in mid-life, as after a change in the audio settings.
                rate = rates[static_cast<std::size_t>(uniform(rng, 0, rates.size() - 1))];
                max_block = sizes[static_cast<std::size_t>(uniform(rng, 0, sizes.size() - 1))];
                SCOPED_TRACE(::testing::Message() << "prepared again at " << rate << " Hz, " << max_block);
                // What depends on the old setup has to follow: the tone step on the rate, and both
                // buffers on max_block. Buffers kept from a shorter setup would be too small for
                // the blocks to come.
                plug.reset(rate, max_block);
                step = tone_step(rate);
                in = std::make_unique<Guarded_channels>(channels, max_block + overrun);
                out = std::make_unique<Guarded_channels>(channels, max_block + overrun);
                bypass_seen = bypassed ? now : bypass_seen;
            }
            int samples = block_size(rng, max_block);
            if (chance(rng, 0.02))
                samples = max_block + uniform(rng, 1, overrun);
            if (chance(rng, 0.02))
                samples = 0;

            changes.clear();
            for (ParamID id = 0; id < param_count; ++id) {
                if (!chance(rng, id == enabled_id ? 0.08 : 0.3))
                    continue;
                const int points = uniform(rng, 1, 4);
                for (int p = 0; p < points; ++p)
                    changes.add(id, uniform(rng, -2, samples + 2), wild_value(rng), chance(rng, 0.05));
            }
            // These offsets stay inside the block, at 0 when it is empty. Nine points in ten flip
            // the tracked state; the rest are wild, so the state has to be read back from the
            // queue by track_bypass.
            if (chance(rng, 0.06))
                changes.add(bypass_id, uniform(rng, 0, std::max(samples - 1, 0)),
                            chance(rng, 0.9) ? (bypassed ? 0.0 : 1.0) : wild_value(rng));
            // Every bypass point starts a fade anew, also one that repeats the current state.
            ParamValue ignored = 0;
            track_bypass(changes, bypassed);
            if (bypassed || changes.last(bypass_id, ignored))
                bypass_seen = now + samples;

            // Both are armed for each call, also when the call runs in place and out is not handed
            // over, because the guards of both are checked afterwards.
            in->arm();
            out->arm();
            const bool in_place = chance(rng, 0.5);
            // Filled before the host's mode is set. Under flush-to-zero the conversion to float
            // would turn the denormal input into plain zeros.
            const bool bad = fill_input(rng, input_kind(rng), in->pointers(), channels, samples, phase, step);
            if (bad)
                bad_seen = now + samples;
            float** outputs = in_place ? in->pointers() : out->pointers();

            const Fp_mode host_mode =
                host_modes[static_cast<std::size_t>(uniform(rng, 0, host_modes.size() - 1))];
            set_fp_mode(host_mode);
            const tresult result =
                play(*plug.processor, in->pointers(), outputs, channels, samples, &changes, nullptr);
            // Read before entry_mode is put back, which would hide a mode the call had changed.
            // The checks and the next block's input then run in the test's own mode.
            const Fp_mode after = fp_mode();
            set_fp_mode(entry_mode);
            ++calls;

            SCOPED_TRACE(::testing::Message() << "call " << calls << " at sample " << now << ": " << samples
                                              << (in_place ? " in place" : " separate"));
            ASSERT_EQ(result, kResultOk);
            ASSERT_EQ(describe(after), describe(host_mode));
            ASSERT_EQ(c_locale(), host_locale);
            ASSERT_EQ(in->damaged_guard(), "");
            ASSERT_EQ(out->damaged_guard(), "");

            // Bypassed, the input comes through as it is, with its latency and the 20 ms fade; past
            // that, every sample must be a number.
            const std::int64_t reach = plug.latency + static_cast<std::int64_t>(0.02 * rate) + 2;
            // Either distance is enough, because bad input may reach the output only through the
            // bypass path. If bypass ended long ago, the output must be finite even while the
            // input is not; if bypass is on but the last bad sample is further back than reach, it
            // must be finite too.
            const bool must_be_finite = now - bypass_seen > reach || now - bad_seen > reach;
            for (int c = 0; c < channels; ++c) {
                ASSERT_EQ((in_place ? *in : *out).first_unwritten(c, samples), -1) << "channel " << c;
                if (must_be_finite)
                    for (int i = 0; i < samples; ++i)
                        ASSERT_TRUE(std::isfinite(outputs[c][i]))
                            << "channel " << c << " sample " << i << ": " << outputs[c][i] << " (bypass "
                            << bypassed << ", " << now - bypass_seen << " samples since bypass and "
                            << now - bad_seen << " since bad input, latency " << plug.latency << " at "
                            << rate << " Hz)";
            }
            now += samples;
            samples_played += static_cast<std::uint64_t>(samples);
        }

        // Recovery: once the bad input and the wild settings stop, the instance sounds as a fresh one
        // does within a second. Not to the sample: the record's motion and the crackle have moved on.
        const int block = std::max(1, std::min(max_block, 4096));
        // Just over a second: at 48000 Hz with blocks of 4096, 12 blocks or 1.02 s. The tail
        // compared is the last 50 ms, 2400 samples there, and at least 64 samples at the lowest
        // rates.
        const int blocks = static_cast<int>(rate / block) + 1;
        const int tail = std::max(64, static_cast<int>(rate / 20));
        const auto settled = settle(plug, block, blocks, tail, step);
        Instance fresh(rate, max_block, channels);
        ASSERT_TRUE(fresh.ok());
        const auto expected = settle(fresh, block, blocks, tail, step);
        ASSERT_EQ(settled.size(), expected.size());
        struct Level {
            double rms = 0, peak = 0;
        };
        auto level = [](const std::vector<float>& x) {
            Level l;
            for (float v : x) {
                l.rms += double(v) * v;
                l.peak = std::max(l.peak, std::fabs(double(v)));
            }
            l.rms = std::sqrt(l.rms / double(x.size()));
            return l;
        };
        for (float v : settled)
            ASSERT_TRUE(std::isfinite(v));
        const Level got = level(settled), want = level(expected);
        const double db = 20 * std::log10(got.rms / want.rms);
        // Written as a negated comparison so that a level difference that is not a number, for
        // which each comparison is false, is printed as well.
        if (::testing::Test::HasFailure() || !(std::fabs(db) < 1.0))
            std::printf(
                "  %d ch %9.1f Hz, blocks to %5d: %+.2f dB from a fresh instance, peak %.3f of %.3f\n",
                channels, rate, max_block, db, got.peak, want.peak);
        EXPECT_GT(want.rms, 1e-4);
        EXPECT_LT(std::fabs(db), 1.0);
        EXPECT_LT(got.peak, 1.5 * want.peak);
    });
    std::printf("%llu process calls, %llu samples\n", static_cast<unsigned long long>(calls),
                static_cast<unsigned long long>(samples_played));
}

// Against the format, but some hosts do it: a thread of the host sets up again, at other rates and
// block lengths, while its audio thread goes on processing. Every block is bounded sound or silence, and
// neither thread waits for good.
TEST(HostileAudio, SetsUpAgainWhileItsAudioThreadPlays) {
    for_each_round([](Rng& rng, std::uint64_t seed) {
        const moxa::Deadline deadline(std::chrono::seconds(60));
        const int channels = uniform(rng, 1, 2);
        Instance plug(48000, 512, channels);
        ASSERT_TRUE(plug.ok());
        constexpr int longest = 4096;
        std::atomic<bool> stop{false}, ended{false};
        std::atomic<int> blocks{0};
        std::thread audio([&] {
            // The audio thread has its own generator, since the other thread draws from rng at the
            // same time and sharing it would be a data race. Its seed derives from the round's, so
            // a round draws the same blocks again.
            Rng audio_rng(seed ^ 0x5a5a);
            Guarded_channels in(channels, longest), out(channels, longest);
            Raw_changes changes;
            double phase = 0;
            while (!stop.load()) {
                // Drawn without regard to the block length of the setup in force, so a block of
                // 4096 can meet a setup for far fewer samples.
                const int samples = block_size(audio_rng, longest);
                changes.clear();
                if (chance(audio_rng, 0.3))
                    changes.add(static_cast<ParamID>(uniform(audio_rng, 0, param_count - 1)),
                                uniform(audio_rng, 0, samples - 1), uniform_real(audio_rng, 0, 1));
                fill_input(audio_rng, Input_kind::tone, in.pointers(), channels, samples, phase, 0.05);
                play(*plug.processor, in.pointers(), out.pointers(), channels, samples, &changes, nullptr);
                // The comparison below is false for NaN, so samples that are not finite count as
                // unbounded too.
                bool bounded = in.damaged_guard().empty() && out.damaged_guard().empty();
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < samples; ++i)
                        bounded = bounded && std::fabs(out.channel(c)[i]) < 100.0f;
                if (!bounded) {
                    // A failure breaks out of the loop instead of returning, so that ended is
                    // still set below. Without it the other thread would go on waiting for blocks
                    // that no longer come.
                    ADD_FAILURE() << "block " << blocks.load() << " of " << samples
                                  << " samples is not bounded sound, or wrote outside its channels";
                    break;
                }
                ++blocks;
            }
            ended = true;
        });
        for (int setup = 0; setup < 30; ++setup) {
            ProcessSetup s{kRealtime, kSample32, block_size(rng, longest),
                           rates[static_cast<std::size_t>(uniform(rng, 0, rates.size() - 1))]};
            // EXPECT and not ASSERT: returning here would destroy a thread that has not been
            // joined, which ends the whole program.
            EXPECT_EQ(plug.processor->setupProcessing(s), kResultOk) << s.sampleRate << " Hz";
        }
        // Counted after the last setup, so twenty further blocks show that the audio thread did
        // not stay stuck behind it.
        const int before = blocks.load();
        while (blocks.load() < before + 20 && !ended.load())
            std::this_thread::yield();
        stop = true;
        audio.join();
    });
}

// Finite input at the float limit: the dry path (power off) and the bypass fade both mix two such
// samples, which must not round past the limit into infinity.
TEST(HostileAudio, InputAtTheFloatLimitStaysFiniteWithPowerOffAndInTheBypassFade) {
    // A block lasts about 1.45 ms. Power is off from block 0 and on again at block 20, and bypass
    // starts at block 30, which leaves 1920 samples, about 43 ms, for the latency and the 20 ms
    // fade of 882 samples.
    const double rate = 44100;
    const int block = 64;
    Instance plug(rate, block, 2);
    ASSERT_TRUE(plug.ok());
    Guarded_channels in(2, block), out(2, block);
    Raw_changes changes;
    const float limit = std::numeric_limits<float>::max();
    for (int b = 0; b < 60; ++b) {
        changes.clear();
        if (b == 0)
            changes.add(enabled_id, 0, 0.0);
        if (b == 20)
            changes.add(enabled_id, 0, 1.0);
        if (b == 30)
            changes.add(bypass_id, 0, 1.0);
        // Signs change every two samples: two at -limit, then two at +limit. Neighbours often
        // share a sign, so a mix of them adds up to the limit, where strictly alternating signs
        // would cancel.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                in.channel(c)[i] = (i / 2) % 2 ? limit : -limit;
        ASSERT_EQ(play(*plug.processor, in.pointers(), out.pointers(), 2, block, &changes, nullptr),
                  kResultOk);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE(std::isfinite(out.channel(c)[i]))
                    << "block " << b << " channel " << c << " sample " << i;
    }
}

// A burst of input near the float limit is finite, so the stages take it; once it is over the
// instance must sound as a fresh one again within a second.
TEST(HostileAudio, RecoversFromABurstOfHugeFiniteInputWithinASecond) {
    struct Case {
        double rate;
        ParamValue enabled;
        float burst;
    };
    const float limit = std::numeric_limits<float>::max();
    const Case cases[] = {{44100, 1, 1e30f}, {44100, 1, limit}, {44100, 1, 1e6f},
                          {44100, 0, limit}, {11025, 1, limit}, {11025, 0, limit},
                          {48000, 1, limit}, {96000, 1, limit}, {192000, 0, limit}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.rate << " Hz, enabled " << k.enabled << ", burst " << k.burst);
        const int block = static_cast<int>(k.rate / 100); // 10 ms
        Instance plug(k.rate, block, 2), fresh(k.rate, block, 2);
        ASSERT_TRUE(plug.ok() && fresh.ok());
        Guarded_channels in(2, block), out(2, block), fresh_out(2, block);
        Raw_changes changes;
        const std::array<ParamValue, param_count> settings = {k.enabled, 0.5, 0.0, 0.3, 1.0 / 3.0};
        // Sent once, with the first block. changes is cleared only after both instances have
        // played, so the fresh one gets the same settings.
        for (ParamID id = 0; id < param_count; ++id)
            changes.add(id, 0, settings[id]);
        const double step = 2 * std::numbers::pi * 441.0 / k.rate;
        int recovered_at = -1;
        for (int b = 0; b < 300; ++b) {
            // Blocks 3 and 4 are the burst, 20 ms of full swings that change sign at each sample.
            // The tone before and after follows the absolute position, so both instances hear the
            // same tone again from block 5.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    in.channel(c)[i] = b >= 3 && b < 5
                                           ? (i % 2 ? k.burst : -k.burst)
                                           : static_cast<float>(0.5 * std::sin(step * (b * block + i)));
            play(*plug.processor, in.pointers(), out.pointers(), 2, block, &changes, nullptr);
            // The fresh instance hears only the tone.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    in.channel(c)[i] = static_cast<float>(0.5 * std::sin(step * (b * block + i)));
            play(*fresh.processor, in.pointers(), fresh_out.pointers(), 2, block, &changes, nullptr);
            changes.clear();
            double e = 0, f = 0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i) {
                    ASSERT_TRUE(std::isfinite(out.channel(c)[i])) << "block " << b << " sample " << i;
                    e += double(out.channel(c)[i]) * out.channel(c)[i];
                    f += double(fresh_out.channel(c)[i]) * fresh_out.channel(c)[i];
                }
            // These are energies, so the factor is 10, and half a decibel is about 12 percent. If
            // either instance is silent, the result is not below the limit and the block does not
            // count as close.
            const bool close = std::fabs(10 * std::log10(e / f)) < 0.5;
            // Holds the first block after the burst from which the level stays close to the end.
            // Close at 20, off at 25 and close from 26 on gives 26, so a brief crossing of the
            // right level does not pass for recovery.
            if (b >= 5 && close && recovered_at < 0)
                recovered_at = b;
            if (!close)
                recovered_at = -1;
        }
        std::printf("  %6.0f Hz, enabled %g, burst %g: like a fresh instance %d ms after it\n", k.rate,
                    k.enabled, k.burst, (recovered_at - 5) * 10);
        // Needed beside the limit below: an instance that never recovers leaves -1, and -6 would
        // pass that limit. The 300 blocks last 3 s, so a recovery at the latest allowed block,
        // 105, must still hold for almost two seconds.
        EXPECT_GE(recovered_at, 5);
        EXPECT_LE(recovered_at - 5, 100) << "blocks of 10 ms";
    }
}

} // namespace
} // namespace pelmot_hostile
