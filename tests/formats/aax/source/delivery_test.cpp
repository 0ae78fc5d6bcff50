// Synchronized delivery of host values from the data-model side to the render.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "formats/aax/kit/aax_assert.h"
#include "tests/formats/aax/source/aax_test_effect.h"
#include "tests/support/allocation_watch.h"

namespace moxa::testing {
namespace {

// Checks that a value changed through the effect's update call reaches the render with the right
// list, in the right order and without piling up. A test changes values with
// UpdateParameterNormalizedValue, then GenerateCoefficients queues them as a list and posts its
// state number to the fake controller. A context hands that number to the render, which records
// what it was given in `renders`. A list is held back until its number has been delivered, so
// tests steer the outcome by choosing which number the context holds. The counting classes track
// live value copies through one shared counter.
constexpr const char* slam = "0x00000001";
constexpr const char* noise = "0x00000002";

// Atomic because value copies may be created and destroyed on different threads; the tests read it
// as a balance that must return to zero.
std::atomic<int> live_copies{0};

/// A value copy that counts itself, so that a test sees what is still alive.
class Counted_value : public AAX_CParameterValue<double> {
public:
    Counted_value(AAX_CParamID id, double v) : AAX_CParameterValue<double>(id, v) { ++live_copies; }
    // The copy constructor has to count too, since the destructor counts down for copies as well;
    // without it the balance would go negative.
    Counted_value(const Counted_value& other) : AAX_CParameterValue<double>(other) { ++live_copies; }
    ~Counted_value() override { --live_copies; }
};

class Counted_param : public AAX_CParameter<double> {
public:
    explicit Counted_param(const char* id)
        : AAX_CParameter<double>(id, id, 0.0, AAX_CStateTaperDelegate<double>(0, 1000),
                                 AAX_CNumberDisplayDelegate<double, 1, 1>(), true) {}
    // Allocates a counted copy of the present value; the caller owns it. This override is what
    // makes the copies taken for delivery visible in `live_copies`.
    AAX_IParameterValue* CloneValue() const override {
        double v = 0;
        GetValueAsDouble(&v);
        return new Counted_value(Identifier(), v);
    }
};

// Replaces the product's parameters with a single synchronized one, so each queued list holds at
// most one value and live copies can be compared directly with a number of lists.
class Counted_effect : public Test_effect {
protected:
    AAX_Result EffectInit() override {
        auto* p = new Counted_param("counted");
        AddSynchronizedParameter(*p);
        mParameterManager.AddParameter(p);
        return AAX_SUCCESS;
    }
};

// Collects assertion texts for the lifetime of the object and unsets the host services at its end.
// Constructing one empties the list, so a test sees only its own reports.
struct Quiet_assertions {
    Quiet_assertions() {
        texts().clear();
        AAX_Host_services services{[](const char* t) { texts().emplace_back(t); }, nullptr};
        AAX_set_host_services(&services);
    }
    ~Quiet_assertions() { AAX_set_host_services(nullptr); }
    // Static storage, because the callback is a plain function pointer and its lambda can capture
    // nothing.
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
};

// Member order matters: `quiet` comes first so that it is in place before the effect reports and
// outlives it, and `context` comes last because its constructor has the effect write its own
// pointer into the private data.
struct Delivery : ::testing::Test {
    void SetUp() override { ASSERT_EQ(effect.Initialize(&controller, nullptr), AAX_SUCCESS); }
    void set(AAX_CParamID id, double normalized) {
        effect.UpdateParameterNormalizedValue(id, normalized, AAX_eUpdateSource_Parameter);
    }
    Quiet_assertions quiet; // the sixth synchronized parameter reports, as it should
    Fake_controller controller;
    Test_effect effect;
    Test_context context{effect};
};

// Numbers start at 0 and advance even when nothing changed. The render still runs once, with an
// empty list of values.
TEST_F(Delivery, EveryGenerationPostsTheNextNumberAndQueuesOnlyChanges) {
    effect.GenerateCoefficients();
    EXPECT_EQ(controller.state_number(), 0);
    effect.GenerateCoefficients();
    EXPECT_EQ(controller.state_number(), 1);
    context.render(controller);
    ASSERT_EQ(effect.renders.size(), 1u);
    EXPECT_TRUE(effect.renders[0].empty());
}

// Both changes fall on one parameter before a list is made, so they share one entry: 0.2 is
// overwritten and 0.5 arrives as 50 on a range of 0 to 100.
TEST_F(Delivery, TwoChangesBeforeOneGenerationSendTheLaterValue) {
    set(slam, 0.2);
    set(slam, 0.5);
    effect.GenerateCoefficients();
    context.render(controller);
    ASSERT_EQ(effect.renders[0].size(), 1u);
    EXPECT_EQ(effect.renders[0][0].identifier, slam);
    EXPECT_DOUBLE_EQ(effect.renders[0][0].value, 50.0);
}

TEST_F(Delivery, AChangeWithoutMemoryIsAnErrorThatChangesNothing) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations cannot be refused under this sanitizer";
    const auto host_value = [this] {
        double v = -1;
        effect.GetParameterNormalizedValue(slam, &v);
        return v;
    };
    // Taken once for all runs: the same effect is reused, so a refused run that altered the value
    // would show up against it.
    const double before = host_value();
    // Each run refuses one more of the call's allocations than the last let through, until none is.
    for (std::size_t succeeding = 0;; ++succeeding) {
        ASSERT_LT(succeeding, 100u) << "the call never ran without a refusal";
        AAX_Result result = AAX_SUCCESS;
        bool refused = false;
        {
            // The refusal is confined to this block, because the expectations below may allocate
            // themselves.
            const Allocation_failure failure(succeeding);
            result = effect.UpdateParameterNormalizedValue(slam, 0.5, AAX_eUpdateSource_Parameter);
            refused = failure.refused();
        }
        if (!refused) {
            EXPECT_EQ(result, AAX_SUCCESS);
            // Guards against an empty pass: if the first run met no refusal, the error path was
            // never exercised.
            EXPECT_GT(succeeding, 0u) << "the change allocates nothing: nothing was tried";
            break;
        }
        EXPECT_EQ(result, AAX_ERROR_NULL_OBJECT) << "with " << succeeding << " allocations let through";
        EXPECT_EQ(host_value(), before) << "the host was answered with an error, yet the value changed";
    }
    // The change that went through reaches the render.
    effect.GenerateCoefficients();
    context.render(controller);
    ASSERT_EQ(effect.renders[0].size(), 1u);
    EXPECT_DOUBLE_EQ(effect.renders[0][0].value, 50.0);
}

TEST_F(Delivery, AListWaitsForItsNumberAndDueListsArriveInOrderNewestWinning) {
    for (int i = 0; i < 7; ++i)
        effect.GenerateCoefficients(); // numbers 0 to 6, nothing queued
    set(slam, 0.1);
    effect.GenerateCoefficients(); // list 7
    set(noise, 0.3);
    set(slam, 0.2);
    effect.GenerateCoefficients(); // list 8

    // Set by hand, since context.render would deliver the newest number, 8, and make both lists
    // due. At 6, list 7 still waits and the render gets nothing.
    context.state_number = 6;
    AAX_SInstrumentRenderInfo* batch[] = {&context.info};
    render_batch<2>(batch);
    ASSERT_EQ(effect.renders.size(), 1u);
    EXPECT_TRUE(effect.renders[0].empty());

    // List 7 becomes due and brings 10; list 8, with 20, stays queued.
    context.state_number = 7;
    render_batch<2>(batch);
    ASSERT_EQ(effect.renders[1].size(), 1u);
    EXPECT_DOUBLE_EQ(effect.renders[1][0].value, 10.0);

    set(slam, 0.4);
    effect.GenerateCoefficients(); // list 9: lists 8 and 9 both due next
    context.render(controller);
    // Three queued changes give two values: the 20 from list 8 yields to the 40 from list 9, while
    // noise, present only in list 8, is still delivered.
    ASSERT_EQ(effect.renders[2].size(), 2u);
    EXPECT_EQ(effect.renders[2][0].identifier, slam);
    EXPECT_DOUBLE_EQ(effect.renders[2][0].value, 40.0);
    EXPECT_EQ(effect.renders[2][1].identifier, noise);
    EXPECT_EQ(effect.last_channels, 2);
}

// The first argument is the list's number, the second the delivered one. A delivered number that
// lies below is normally not yet due, as with gaps of 1 and 71000, but a gap of 140000 counts as a
// wrapped counter and makes the list due.
TEST(DueRule, HoldsAcrossTheCounterWrap) {
    EXPECT_TRUE(AAX_CMonolithicParameters::is_due(5, 5));
    EXPECT_FALSE(AAX_CMonolithicParameters::is_due(6, 5));
    EXPECT_TRUE(AAX_CMonolithicParameters::is_due(70000, -70000));
    EXPECT_FALSE(AAX_CMonolithicParameters::is_due(70000, -1000));
}

// The two unusable entries sit between the good ones, so the test fails if a missing pointer ends
// the batch instead of skipping one instance. The batch is rendered as mono, hence one channel.
TEST_F(Delivery, AnInstanceWithoutItsPointerIsSkippedAndTheOthersRender) {
    Fake_controller second_controller;
    Test_effect second;
    second.Initialize(&second_controller, nullptr);
    Test_context second_context(second);
    AAX_SInstrumentRenderInfo empty{};
    AAX_SInstrumentPrivateData null_pointer{nullptr};
    AAX_SInstrumentRenderInfo nulled{};
    nulled.mPrivateData = &null_pointer;
    AAX_SInstrumentRenderInfo* batch[] = {&context.info, &empty, &nulled, &second_context.info};
    render_batch<1>(batch);
    EXPECT_EQ(effect.renders.size(), 1u);
    EXPECT_EQ(second.renders.size(), 1u);
    EXPECT_EQ(second.last_channels, 1);
}

// Four bytes cannot hold the pointer, so they are only cleared. As the bytes are unsigned, a sum
// of 0 means each one is 0.
TEST_F(Delivery, PrivateDataOfAnotherSizeIsReportedAndGetsNoPointerWhenShort) {
    unsigned char bytes[4] = {1, 2, 3, 4};
    effect.ResetFieldData(kField_PrivateData, bytes, sizeof bytes);
    EXPECT_EQ(bytes[0] + bytes[1] + bytes[2] + bytes[3], 0);
    EXPECT_EQ(Quiet_assertions::texts().back(), "iDataSize == sizeof(AAX_SInstrumentPrivateData)");
    EXPECT_EQ(context.private_data.mMonolithicParameters, &effect);
}

TEST(DeliveryLimits, MoreDistinctValuesThanSlotsArriveOverTheNextRenders) {
    Quiet_assertions quiet;
    Fake_controller controller;
    Test_effect effect;
    effect.extra_parameters = 25; // 31 synchronized parameters in all
    effect.Initialize(&controller, nullptr);
    Test_context context(effect);
    for (int i = 0; i < 25; ++i)
        effect.UpdateParameterNormalizedValue(("extra" + std::to_string(i)).c_str(), 0.5,
                                              AAX_eUpdateSource_Parameter);
    for (int id = 0; id < 5; ++id)
        effect.UpdateParameterNormalizedValue(("0x0000000" + std::to_string(id)).c_str(), 1.0,
                                              AAX_eUpdateSource_Parameter);
    // One generation carries 30 changes: 25 extras and 5 product parameters. A render takes 20
    // values, so 10 are left for the second and none for the third, although no new number is
    // posted in between.
    effect.GenerateCoefficients();
    context.render(controller);
    context.render(controller);
    context.render(controller);
    ASSERT_EQ(effect.renders.size(), 3u);
    EXPECT_EQ(effect.renders[0].size(), 20u);
    EXPECT_EQ(effect.renders[1].size(), 10u);
    EXPECT_TRUE(effect.renders[2].empty());
    // Searched for anywhere in the list, since other reports may surround it.
    EXPECT_NE(
        std::find(quiet.texts().begin(), quiet.texts().end(), "sCap >= mSize + (int64_t)inOther.size()"),
        quiet.texts().end());
}

TEST(DeliveryLimits, AFullQueueKeepsTheNewestValueForTheNextGeneration) {
    Quiet_assertions quiet;
    Fake_controller controller;
    Test_effect effect;
    effect.Initialize(&controller, nullptr);
    Test_context context(effect);
    // This makes 301 lists, more than the queue holds. The 256th value is 255/300, or 85, and the
    // last is 100, which has to survive outside the queue until there is room.
    for (int i = 0; i <= 300; ++i) {
        effect.UpdateParameterNormalizedValue(slam, i / 300.0, AAX_eUpdateSource_Parameter);
        effect.GenerateCoefficients(); // the host renders nothing in between
    }
    context.render(controller);
    ASSERT_EQ(effect.renders[0].size(), 1u);
    EXPECT_LT(effect.renders[0][0].value, 100.0); // the 256th value: the later ones did not fit
    effect.TimerWakeup();                         // the values left over go out again
    context.render(controller);
    ASSERT_EQ(effect.renders[1].size(), 1u);
    EXPECT_DOUBLE_EQ(effect.renders[1][0].value, 100.0);
}

// The inner scope destroys the effect before the final count, so copies still queued at that point
// are covered too.
TEST(DeliveryLimits, NothingPilesUpWithoutTimerOrWithoutRender) {
    {
        Fake_controller controller;
        Counted_effect effect;
        effect.Initialize(&controller, nullptr);
        Test_context context(effect);
        for (int i = 0; i < 2000; ++i) {
            effect.UpdateParameterNormalizedValue("counted", (i % 100) / 100.0, AAX_eUpdateSource_Parameter);
            effect.GenerateCoefficients();
            context.render(controller); // and never a timer call
            // Reclaiming must therefore happen along the update, generate and render path itself,
            // not only in the timer call.
            EXPECT_LE(live_copies.load(), 2);
        }
        EXPECT_EQ(effect.renders.back().size(), 1u);
        effect.TimerWakeup();
        EXPECT_EQ(live_copies.load(), 0);

        Quiet_assertions quiet;
        for (int i = 0; i < 2000; ++i) { // and never a render
            effect.UpdateParameterNormalizedValue("counted", (i % 100) / 100.0, AAX_eUpdateSource_Parameter);
            effect.GenerateCoefficients();
        }
        // With one value per list, the live copies cannot exceed the number of lists the queue
        // holds.
        EXPECT_LE(live_copies.load(), static_cast<int>(AAX_CMonolithicParameters::cQueuedListCapacity));
    }
    EXPECT_EQ(live_copies.load(), 0); // the destructor frees what is still queued
}

TEST(DeliveryThreads, TheRenderReceivesTheNewestValueWhileTheMainThreadGenerates) {
    Quiet_assertions quiet; // a slow audio thread lets the queue fill up, which reports
    Fake_controller controller;
    Test_effect effect;
    effect.Initialize(&controller, nullptr);
    Test_context context(effect);
    // Carries the state number to the audio thread, which must not read the controller's packet
    // map while the main thread writes it. It starts at -1, before the first list's number.
    std::atomic<std::int64_t> delivered{-1};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        while (!done.load()) {
            context.state_number = delivered.load();
            AAX_SInstrumentRenderInfo* batch[] = {&context.info};
            render_batch<2>(batch);
        }
    });
    for (int i = 1; i <= 2000; ++i) {
        effect.UpdateParameterNormalizedValue(slam, i / 2000.0, AAX_eUpdateSource_Parameter);
        effect.GenerateCoefficients();
        // Stored only after the generation, so the render is never given a number whose list has
        // not been handled yet.
        delivered.store(controller.state_number());
        if (i % 64 == 0)
            effect.TimerWakeup();
    }
    // The host's timer goes on until the render has the last value.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Values that found the queue full need further timer calls to go out. The deadline turns a
    // lost value into a failed expectation instead of an endless loop.
    while (effect.newest.load() != 100.0 && std::chrono::steady_clock::now() < deadline) {
        effect.TimerWakeup();
        delivered.store(controller.state_number());
        std::this_thread::yield();
    }
    done.store(true);
    // Until this join `renders` belongs to the audio thread; the main thread looks only at the
    // atomic `newest`.
    audio.join();
    EXPECT_EQ(effect.newest.load(), 100.0);
}

} // namespace
} // namespace moxa::testing
