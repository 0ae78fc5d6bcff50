// The effect's description, recorded by the kit's collection.
#include <gtest/gtest.h>

#include "formats/aax/kit/aax_assert.h"
#include "formats/aax/kit/aax_collection.h"
#include "formats/aax/kit/aax_result.h"
#include "formats/aax/source/aax_description.h"
#include "formats/aax/source/aax_monolithic_parameters.h"

namespace moxa::testing {
namespace {

// Runs the effect's description against the kit's recording classes and reads the resulting
// records back. The normal path goes from describe_effect through a collection to one effect with
// two creators and two components. The other tests call StaticDescribe directly with altered
// setups, or override a factory method to return null. The addresses of these two markers serve as
// creator pointers that are compared but not called.
int marker_a = 0, marker_b = 0;

// Returns the value of the first property with this id. A missing property also gives 0, so a
// caller who must tell the two apart passes `present`.
std::int32_t property(const AAX_Component_record& c, std::int32_t id, bool* present = nullptr) {
    for (std::int32_t i = 0; i < c.property_count; ++i)
        if (c.properties[i].id == id) {
            if (present)
                *present = true;
            return c.properties[i].value;
        }
    if (present)
        *present = false;
    return 0;
}

TEST(Description, RegistersTheCreatorsAndBothComponentsStereoFirst) {
    AAX_CCollection collection;
    ASSERT_EQ(describe_effect(&collection, {&marker_a, &marker_b}), AAX_SUCCESS);
    const AAX_Plugin_record& plugin = collection.record();
    ASSERT_EQ(plugin.effect_count, 1);
    const AAX_Effect_record& e = plugin.effects[0];
    ASSERT_EQ(e.proc_count, 2);
    EXPECT_EQ(e.procs[0].proc, &marker_a);
    EXPECT_EQ(e.procs[0].id, 0);
    EXPECT_EQ(e.procs[1].proc, &marker_b);
    EXPECT_EQ(e.procs[1].id, 1);
    ASSERT_EQ(e.component_count, 2);
    // The record keeps the callback under a general function type, so the expected instantiation
    // needs the same cast to be comparable.
    EXPECT_EQ(e.components[0].process_proc,
              reinterpret_cast<AAX_CProcessProc>(&AAX_CMonolithicParameters::StaticRenderAudio<2>));
    EXPECT_EQ(e.components[1].process_proc,
              reinterpret_cast<AAX_CProcessProc>(&AAX_CMonolithicParameters::StaticRenderAudio<1>));
    EXPECT_EQ(property(e.components[0], 13), 0);
    EXPECT_EQ(property(e.components[1], 13), 1);
}

// Counts the calls it receives, so that a single call shows the description stopped at the null
// descriptor and did not go on to set the manufacturer's name.
class No_descriptor : public AAX_CCollection {
public:
    AAX_IEffectDescriptor* NewDescriptor() override {
        ++calls;
        return nullptr;
    }
    AAX_Result SetManufacturerName(const char*) override {
        ++calls;
        return AAX_SUCCESS;
    }
    int calls = 0;
};

TEST(Description, WithoutADescriptorNothingIsDescribed) {
    No_descriptor collection;
    EXPECT_EQ(describe_effect(&collection, {&marker_a, &marker_b}), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.calls, 1);
    EXPECT_EQ(collection.record().effect_count, 0);
}

TEST(Description, OtherStemsGetNoRenderCallbackAndOddRecordsReport) {
    std::vector<std::string> reports;
    // The callback is a captureless lambda and reaches the local vector only through this static
    // pointer. The services are unset at the end of the test, before the vector is gone.
    static std::vector<std::string>* sink = nullptr;
    sink = &reports;
    AAX_Host_services services{[](const char* t) { sink->emplace_back(t); }, [](const char*) {}};
    AAX_set_host_services(&services);

    AAX_CEffectDescriptor descriptor;
    AAX_SInstrumentSetupInfo setup = make_setup_info(true);
    setup.mInputStemFormat = 0x00030003;
    setup.mNumAdditionalInputMIDINodes = 16;
    setup.mHybridInputStemFormat = AAX_eStemFormat_Mono;
    setup.mNumAuxOutputStems = 40;
    // Odd settings are reported but not refused: the call succeeds and the component is still
    // recorded, only without a render callback.
    EXPECT_EQ(AAX_CMonolithicParameters::StaticDescribe(&descriptor, setup), AAX_SUCCESS);
    const AAX_Effect_record record = descriptor.record("x");
    ASSERT_EQ(record.component_count, 1);
    EXPECT_EQ(record.components[0].process_proc, nullptr);
    EXPECT_EQ(record.components[0].aux_stem_count, 32); // only what the record holds
    EXPECT_EQ(reports.size(), 3u);
    AAX_set_host_services(nullptr);
}

class Failing_descriptor : public AAX_CEffectDescriptor {
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override { return nullptr; }
};

// Unlike a null descriptor, which describe_effect answers with an error code, a null component
// leaves StaticDescribe as an exception. EXPECT_THROW catches it, so the services are still unset
// afterwards.
TEST(Description, ANullComponentEndsTheDescriptionWithTheKitsError) {
    Failing_descriptor descriptor;
    AAX_Host_services quiet{[](const char*) {}, [](const char*) {}};
    AAX_set_host_services(&quiet);
    EXPECT_THROW(AAX_CMonolithicParameters::StaticDescribe(&descriptor, make_setup_info(false)),
                 AAX::Exception::ResultError);
    AAX_set_host_services(nullptr);
}

} // namespace
} // namespace moxa::testing
