// The AAX module as a hostile workstation treats it: odd rates and a different buffer size in every
// render, wild automation with the host's bypass and the power switch, input that is not a number,
// cut and random chunks, the editor opened and closed under audio, and the module loaded, used and
// unloaded again and again from three host threads, really unloading each time.

#include "tests/hostile/hostile_host.h"
#include "tests/hosts/aax/aax_test_host.h"

#include "formats/aax/kit/aax_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace pelmot_hostile {
namespace {

using aax_host::Channels;

// Drives the module through the aax_host wrappers with choices drawn from each round's generator,
// and checks what the plug-in gives back. wild and hostile_input supply control values and audio
// for the render test, and chunk_record wraps damaged data in a good header for the chunk test.
// Where a test builds a Module, it comes before the Instance and Gui_host made from it, so
// destruction runs in reverse and the module goes last. scan_module sits outside the unnamed
// namespace, so other source files can call it.
constexpr std::array<const char*, 5> param_ids = {"0x00000000", "0x00000001", "0x00000002", "0x00000003",
                                                  "0x00000004"};
// Kept out of param_ids, so the automation loop's wild values do not touch it. The render test
// must know at each call whether bypass is on, since that decides whether bad input may show in
// the output.
constexpr const char* bypass_id = "MasterBypassID";
constexpr std::array<float, 9> rates = {1234.5678f, 8000, 22050, 44100, 48000, 96000, 192000, 384000, 768000};

double wild(Rng& rng) {
    switch (uniform(rng, 0, 9)) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return uniform_real(rng, -3, 4);
    case 2:
        return 0;
    case 3:
        return 1;
    default:
        return uniform_real(rng, 0, 1);
    }
}

// One draw picks the kind for the whole block: 0 mixes in values that are not finite, 1 is
// denormal, 2 sits at the float limit, and 3 to 9 leave the plain tone. phase moves on once per
// block, after the last channel, so the tone continues without a step in the next call. bad is
// raised here but not cleared, so the caller starts it at false.
Channels hostile_input(Rng& rng, int channels, int samples, double& phase, double step, bool& bad) {
    Channels in(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(samples)));
    const int kind = uniform(rng, 0, 9);
    for (auto& channel : in)
        for (int i = 0; i < samples; ++i) {
            const double tone = 0.7 * std::sin(phase + step * i);
            float x = static_cast<float>(tone);
            if (kind == 0) {
                const int r = uniform(rng, 0, 3);
                x = r == 0   ? std::numeric_limits<float>::quiet_NaN()
                    : r == 1 ? std::numeric_limits<float>::infinity()
                    : r == 2 ? -1e30f
                             : x;
                // Only values that are not finite count. The -1e30 of r == 2 is finite, so it
                // gives the output no excuse, even in bypass.
                bad = bad || r < 2;
            } else if (kind == 1) {
                x = static_cast<float>(tone * 1e-39);
            } else if (kind == 2) {
                x = chance(rng, 0.5) ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
            }
            channel[static_cast<std::size_t>(i)] = x;
        }
    phase = std::fmod(phase + step * samples, 2 * std::numbers::pi);
    return in;
}

TEST(HostileAax, RendersOddRatesBuffersAutomationAndInput) {
    aax_host::Module module;
    ASSERT_TRUE(module.ok());
    const Fp_mode mode = fp_mode();
    for_each_round([&](Rng& rng, std::uint64_t) {
        const int component = uniform(rng, 0, 1);
        const float rate = rates[static_cast<std::size_t>(uniform(rng, 0, rates.size() - 1))];
        SCOPED_TRACE(::testing::Message() << "component " << component << " at " << rate << " Hz");
        aax_host::Instance plug(module, component, rate);
        ASSERT_TRUE(plug.ok());
        const int channels = plug.channels();
        double phase = 0;
        // 441 Hz, but at most a seventh of the rate, to stay well below half of it. At 1234.5678
        // Hz the tone is about 176.4 Hz; from 8000 Hz up it is 441 Hz.
        const double step = 2 * std::numbers::pi * std::min(441.0, rate / 7.0) / rate;
        std::int64_t now = 0, bad_seen = -1'000'000'000, bypass_seen = -1'000'000'000;
        bool bypassed = false;
        // How long bad input can still come out of the bypass path: the latency, the 20 ms fade
        // and two samples of margin. At 48000 Hz that is the latency plus 962 samples.
        const std::int64_t reach = plug.latency() + static_cast<std::int64_t>(0.02 * rate) + 2;
        for (int call = 0; call < 150; ++call) {
            for (const char* id : param_ids)
                if (chance(rng, 0.15))
                    plug.set(id, wild(rng));
            // The upper bound of 2048 is also the margin added to bypass_seen below, which has to
            // cover one more call of full length. Change the two together.
            const int samples = chance(rng, 0.3) ? uniform(rng, 1, 16) : uniform(rng, 1, 2048);
            bool toggled = false;
            if (chance(rng, 0.05)) {
                bypassed = !bypassed;
                toggled = true;
                plug.set(bypass_id, bypassed ? 1.0 : 0.0);
            }
            // The host's bypass reaches the render with the next delivery of values.
            if (bypassed || toggled)
                bypass_seen = now + samples + 2048;
            bool bad = false;
            auto in = hostile_input(rng, channels, samples, phase, step, bad);
            if (bad)
                bad_seen = now + samples;
            const Channels out = chance(rng, 0.5) ? plug.process(in) : plug.process_in_place(in);
            ASSERT_EQ(describe(fp_mode()), describe(mode));
            ASSERT_EQ(out.size(), static_cast<std::size_t>(channels));
            // Either distance is enough. Only when bypass and bad input both lie within reach may
            // the output hold a value that is not finite, because then the input itself may be
            // passing through. A mark lies at or past the end of its block, so the distance is not
            // positive during that block.
            const bool must_be_finite = now - bad_seen > reach || now - bypass_seen > reach;
            if (must_be_finite)
                for (const auto& channel : out)
                    for (int i = 0; i < samples; ++i)
                        ASSERT_TRUE(std::isfinite(channel[static_cast<std::size_t>(i)]))
                            << "call " << call << " sample " << i << " of " << samples << ": "
                            << channel[static_cast<std::size_t>(i)] << (bypassed ? " bypassed" : "");
            if (chance(rng, 0.1))
                plug.timer();
            now += samples;
        }
        // Recovery: plain settings and a tone give a sound level like a fresh instance's. A state driven
        // to the float limit takes up to a second to decay, so the level is taken after that.
        auto settle = [&](aax_host::Instance& p) {
            p.set(bypass_id, 0);
            // Each value goes to the id at the same index of param_ids, so both lists must keep
            // the same order and length.
            const std::array<double, 5> settings = {1.0, 0.5, 0.0, 0.3, 1.0 / 3.0};
            for (std::size_t i = 0; i < param_ids.size(); ++i)
                p.set(param_ids[i], settings[i]);
            double energy = 0, ph = 0;
            std::int64_t counted = 0;
            const int block = 512;
            // One and a half seconds, rounded up to whole blocks: at 48000 Hz that is 141, and
            // those from 117 on are measured, after about 1.25 s. At 1234.5678 Hz there are 4 and
            // only the last counts.
            const int blocks = static_cast<int>(1.5 * rate / block) + 1;
            for (int b = 0; b < blocks; ++b) {
                Channels in(static_cast<std::size_t>(p.channels()), std::vector<float>(block));
                for (auto& c : in)
                    for (int i = 0; i < block; ++i)
                        c[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(ph + step * i));
                ph = std::fmod(ph + step * block, 2 * std::numbers::pi);
                const auto out = p.process(in);
                if (b >= blocks * 5 / 6)
                    for (float v : out[0]) {
                        EXPECT_TRUE(std::isfinite(v));
                        energy += double(v) * v;
                        ++counted;
                    }
            }
            return std::sqrt(energy / double(std::max<std::int64_t>(counted, 1)));
        };
        const double got = settle(plug);
        aax_host::Instance fresh(module, component, rate);
        ASSERT_TRUE(fresh.ok());
        const double want = settle(fresh);
        EXPECT_GT(want, 1e-4);
        // One decibel is about 12 percent in level. Silence from the used instance gives an
        // infinite difference, and a result that is not a number fails the comparison, so both are
        // caught.
        EXPECT_LT(std::fabs(20 * std::log10(got / want)), 1.0) << got << " against " << want;
    });
}

// Takes the header of like, up to fData, and puts data behind it with fSize set to the new length.
// The other header fields stay those of a good chunk, so only the data differs from what the
// plug-in saved. Empty data gives a bare header with fSize 0.
std::vector<unsigned char> chunk_record(const std::vector<unsigned char>& data,
                                        const std::vector<unsigned char>& like) {
    std::vector<unsigned char> record(AAX_chunk_record_size(data.size()));
    std::memcpy(record.data(), like.data(), std::min(like.size(), offsetof(AAX_SPlugInChunk, fData)));
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = static_cast<std::int32_t>(data.size());
    std::copy(data.begin(), data.end(), AAX_chunk_data(chunk));
    return record;
}

TEST(HostileAax, ChunksCutRandomAndHugeChangeNothingAndGoodOnesComeBackByteForByte) {
    aax_host::Module module;
    ASSERT_TRUE(module.ok());
    for_each_round([&](Rng& rng, std::uint64_t) {
        aax_host::Instance plug(module, 0, 48000);
        ASSERT_TRUE(plug.ok());
        for (const char* id : param_ids)
            plug.set(id, uniform_real(rng, 0, 1));
        plug.set(bypass_id, chance(rng, 0.5) ? 1.0 : 0.0);
        plug.process(Channels(2, std::vector<float>(64)));
        const auto good = plug.save();
        ASSERT_FALSE(good.empty());
        const auto* header = reinterpret_cast<const AAX_SPlugInChunk*>(good.data());
        const std::vector<unsigned char> data(AAX_chunk_data(header), AAX_chunk_data(header) + header->fSize);

        // A fresh instance takes it and gives back the same bytes.
        aax_host::Instance fresh(module, 0, 96000);
        // This instance runs at 96000 Hz and the saving one at 48000 Hz, so the saved bytes must
        // not depend on the rate.
        ASSERT_TRUE(fresh.ok());
        ASSERT_EQ(fresh.restore(good), AAX_SUCCESS);
        fresh.process(Channels(2, std::vector<float>(64)));
        EXPECT_EQ(fresh.save(), good);
        EXPECT_TRUE(fresh.compare(good));

        for (int i = 0; i < 30; ++i) {
            std::vector<unsigned char> hostile;
            // A cut may keep the full length and so leave a good chunk, which is why the result of
            // restore is ignored. One instance takes all thirty records, and after each it must
            // give finite sound and still save.
            switch (uniform(rng, 0, 3)) {
            case 0:
                break; // empty
            case 1:
                hostile.assign(data.begin(), data.begin() + uniform(rng, 0, static_cast<int>(data.size())));
                break;
            case 2:
                hostile.resize(static_cast<std::size_t>(uniform(rng, 1, 1 << 20)));
                for (auto& b : hostile)
                    b = static_cast<unsigned char>(uniform(rng, 0, 255));
                break;
            default:
                hostile = data;
                hostile[static_cast<std::size_t>(uniform(rng, 0, static_cast<int>(hostile.size()) - 1))] ^=
                    0x10;
                break;
            }
            (void)fresh.restore(chunk_record(hostile, good));
            const auto out = fresh.process(Channels(2, std::vector<float>(128, 0.25f)));
            for (const auto& c : out)
                for (float v : c)
                    ASSERT_TRUE(std::isfinite(v));
            EXPECT_FALSE(fresh.save().empty());
        }
    });
}

TEST(HostileAax, EditorOpensTakesPointerInputAndClosesWhileAudioRunsAndGesturesBalance) {
    aax_host::Module module;
    ASSERT_TRUE(module.ok());
    aax_host::Instance plug(module, 0, 48000);
    ASSERT_TRUE(plug.ok());
    aax_host::Gui_host host(module, plug);
    ASSERT_TRUE(host.ok());
    auto cycle = [&](Rng& rng) {
        host.open();
        ASSERT_NE(host.child(), nullptr);
        for (int e = 0; e < 30; ++e) {
            const int x = uniform(rng, -10, 330), y = uniform(rng, -10, 250);
            // Coordinates travel as signed 16-bit halves. The cast through short keeps negative
            // ones, which lie outside the window: -10 becomes 0xFFF6 and reads back as -10.
            const LPARAM at = MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                                         static_cast<WORD>(static_cast<short>(y)));
            const UINT messages[] = {WM_MOUSEMOVE,     WM_MOUSEMOVE,  WM_LBUTTONDOWN,   WM_LBUTTONUP,
                                     WM_LBUTTONDBLCLK, WM_MOUSEWHEEL, WM_CAPTURECHANGED};
            const UINT message = messages[uniform(rng, 0, 6)];
            // Posted, not sent: the message waits in the queue until a pump, so several can pile
            // up while audio is processed in between. The wheel message carries 120, one notch, in
            // its high word; the others report the left button as held.
            PostMessageW(host.child(), message, message == WM_MOUSEWHEEL ? MAKEWPARAM(0, 120) : MK_LBUTTON,
                         at);
            Channels in(2, std::vector<float>(static_cast<std::size_t>(uniform(rng, 1, 1024)), 0.3f));
            plug.process(in);
            if (chance(rng, 0.3))
                host.pump(5);
        }
        host.pump(10);
        host.close();
        ASSERT_EQ(host.child(), nullptr);
    };
    Rng warm(0);
    // This cycle runs before the counts are taken, so what the first opening creates once and
    // keeps is not mistaken for growth.
    cycle(warm);
    const auto before = settled_counts(0, std::chrono::milliseconds(0));
    int cycles = 0;
    for_each_round([&](Rng& rng, std::uint64_t) {
        for (int i = 0; i < 20; ++i, ++cycles) {
            cycle(rng);
            // A failed ASSERT inside cycle returns from cycle only, so this loop has to look for
            // it and stop.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    });
    // Every touch the editor made, it released.
    std::map<std::string, int> open;
    for (const auto& id : plug.touched)
        ++open[id];
    for (const auto& id : plug.released)
        --open[id];
    for (const auto& [id, count] : open)
        EXPECT_EQ(count, 0) << id;
    std::printf("%d editor cycles, %zu touches\n", cycles, plug.touched.size());
    expect_no_growth(before, settled_counts(before.threads, std::chrono::seconds(5)));
}

TEST(HostileAax, ModuleUnloadsAfterEachUseFromThreeHostThreads) {
    expect_unloads_from_host_threads(
        L"Pelmot.aaxplugin",
        [](int cycle) {
            const auto end = static_cast<Editor_end>(cycle % 3);
            aax_host::Module module;
            ASSERT_TRUE(module.ok());
            {
                aax_host::Instance plug(module, 0, 44100);
                ASSERT_TRUE(plug.ok());
                plug.process(Channels(2, std::vector<float>(256, 0.1f)));
                aax_host::Gui_host host(module, plug);
                ASSERT_TRUE(host.ok());
                host.open();
                ASSERT_NE(host.child(), nullptr);
                if (end == Editor_end::after_frames)
                    host.pump(20);
                // A host asks before it unloads: refused while the editor is open.
                EXPECT_NE(module.can_unload(), AAX_SUCCESS);
                // Without a close the GUI goes with its container still set, when the host lets it go.
                if (end != Editor_end::without_close)
                    host.close();
            }
            // The inner scope has ended, so the GUI host and then the instance are gone while the
            // module object still stands. Only now must the module agree to go.
            EXPECT_EQ(module.can_unload(), AAX_SUCCESS);
        },
        30);
}

TEST(HostileAax, ModuleScannedWithNoFiberLocalSlotFreeUnloads) {
    // A scan takes about a second under Wine; a hanging unload spins until the deadline.
    EXPECT_EQ(scan_without_fiber_slots(std::chrono::seconds(60)), 0)
        << "the scan's exit code: -1 when it had not ended by the deadline, 3 when it crashed";
}

} // namespace

bool scan_module() {
    bool described = false;
    {
        aax_host::Module module;
        described = module.ok() && module.component(0) != nullptr &&
                    module.procedure(kAAX_ProcPtrID_Create_EffectParameters) != nullptr;
        std::printf("%s; unloading\n", described ? "described" : "not described");
        // Flushed before the module goes, so this line is out even if the unload hangs or crashes.
        std::fflush(stdout);
    }
    // Asked once the scope has destroyed the Module object. GetModuleHandleW adds no reference, so
    // asking cannot itself keep the module loaded.
    const bool unloaded = !GetModuleHandleW(L"Pelmot.aaxplugin");
    std::printf("%s\n", unloaded ? "unloaded" : "still loaded");
    return described && unloaded;
}

} // namespace pelmot_hostile
