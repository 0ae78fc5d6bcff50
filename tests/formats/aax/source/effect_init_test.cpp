// The parameters object's initialisation by the host: the rates it takes and a lack of memory.
#include <gtest/gtest.h>

#include <limits>

#include "formats/aax/source/aax_parameters.h"
#include "tests/formats/aax/source/aax_test_effect.h"
#include "tests/support/allocation_watch.h"

namespace moxa::testing {
namespace {

// Initialises fresh parameters objects against a fake controller, first over a range of sample
// rates and then with allocations refused one by one. The accepted rates include 1000 and 1536000,
// while 999 and 1600000 are refused. For zero, negative and NaN rates the fake's GetSampleRate
// itself returns an error, yet the result is still the invalid-argument code. The controller's
// latency starts at -1, so that value afterwards shows that none was reported.
TEST(EffectInit, TakesOnlyTheRatesTheEngineRunsAt) {
    struct Case {
        float rate;
        bool taken;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : {Case{1000.0f, true}, Case{1536000.0f, true}, Case{48000.0f, true}, Case{0.0f, false},
                         Case{999.0f, false}, Case{1600000.0f, false}, Case{1e9f, false}, Case{1e30f, false},
                         Case{inf, false}, Case{nan, false}, Case{-48000.0f, false}}) {
        Fake_controller controller;
        controller.sample_rate = c.rate;
        auto* params = new Aax_parameters();
        const AAX_Result result = params->Initialize(&controller, nullptr);
        if (c.taken) {
            EXPECT_EQ(result, AAX_SUCCESS) << c.rate;
            EXPECT_TRUE(params->render().prepared()) << c.rate;
            EXPECT_GT(controller.latency, 0) << c.rate;
            EXPECT_EQ(controller.latency, params->render().latency()) << c.rate;
        } else {
            EXPECT_EQ(result, AAX_ERROR_INVALID_ARGUMENT) << c.rate;
            EXPECT_FALSE(params->render().prepared()) << c.rate;
            EXPECT_EQ(controller.latency, -1) << c.rate << ": a latency was reported";
        }
        params->Release();
    }
}

TEST(EffectInit, WithoutMemoryItAnswersAnErrorAndNoException) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations cannot be refused under this sanitizer";
    // Each run refuses one more of the call's allocations than the last let through, until none is.
    for (std::size_t succeeding = 0;; ++succeeding) {
        ASSERT_LT(succeeding, 5000u) << "the call never ran without a refusal";
        Fake_controller controller;
        // A new object for each run, created before refusals begin, so only Initialize's own
        // allocations are counted.
        auto* params = new Aax_parameters();
        AAX_Result result = AAX_SUCCESS;
        bool refused = false;
        {
            const Allocation_failure failure(succeeding);
            result = params->Initialize(&controller, nullptr);
            refused = failure.refused();
        }
        // Released before the checks, because a failing ASSERT leaves the function at once and
        // would leak the object.
        params->Release();
        if (!refused) {
            EXPECT_EQ(result, AAX_SUCCESS);
            // At least one run must have been refused, or the error path went untested.
            EXPECT_GT(succeeding, 0u);
            break;
        }
        ASSERT_EQ(result, AAX_ERROR_NULL_OBJECT) << "with " << succeeding << " allocations let through";
        EXPECT_EQ(controller.latency, -1) << "with " << succeeding << " allocations let through";
    }
}

} // namespace
} // namespace moxa::testing
