// The edit controller built into the test program, so that a test can refuse the memory it asks for.

#include "formats/vst3/vst3_controller.h"
#include "tests/support/allocation_watch.h"

#include <gtest/gtest.h>

#include <array>

namespace moxa {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(Controller, AHostValueThatCannotReachTheEditorChangesNothing) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations are not watched in this build";
    auto* controller = static_cast<Vst3_controller*>(
        static_cast<IEditController*>(Vst3_controller::create_instance(nullptr)));
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    constexpr ParamID drive = 3;

    tresult refused = kResultOk;
    {
        Allocation_failure no_memory(0);
        refused = controller->setParamNormalized(drive, 0.75);
    }
    EXPECT_NE(refused, kResultOk);
    EXPECT_EQ(controller->getParamNormalized(drive), 0.0) << "the host reads back what the editor shows";
    std::array<double, 5> shown{};
    controller->bridge().take_values(shown);
    EXPECT_EQ(shown[drive], 0.0);

    // With memory again the same value reaches both.
    EXPECT_EQ(controller->setParamNormalized(drive, 0.75), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(drive), 0.75);
    controller->bridge().take_values(shown);
    EXPECT_EQ(shown[drive], 0.75);

    controller->terminate();
    controller->release();
}

} // namespace
} // namespace moxa
