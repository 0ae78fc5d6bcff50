// The kit's parameters, delegates, checked results and registration.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/aax/kit/aax_collection.h"
#include "formats/aax/kit/aax_description.h"
#include "formats/aax/kit/aax_effect_parameters.h"
#include "formats/aax/kit/aax_entry.h"
#include "formats/aax/kit/aax_parameter.h"
#include "formats/aax/kit/aax_result.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/comma_locale.h"

namespace {

// Chooses how GetEffectDescriptions ends: normally, by a kit call whose error result is thrown, or
// by an unrelated exception. The mode outlives a test, so a test that registers sets it first.
enum class Describe { good, failing_call, throwing_other };
Describe describe_mode = Describe::good;
int describe_calls = 0;

// Collects the text from both host callbacks in one list, so tests can check the order of reports.
// The text is copied and need not outlive the callback.
std::vector<std::string> reports;
void record(const char* text) {
    reports.emplace_back(text);
}

} // namespace

// The plug-in's description, which the kit calls during ACFRegisterPlugin. It stands outside the
// unnamed namespace because the kit has to link to it. The effect is added to the collection near
// the end, so both failing modes leave before that happens.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
    ++describe_calls;
    AAX_IEffectDescriptor* d = collection->NewDescriptor();
    d->AddName("Long name");
    d->AddName("Short");
    d->AddCategory(0x40);
    // Only the address is used. Being static, it stays valid after this function returns, when the
    // test asks for the procedure.
    static int create_marker = 0;
    d->AddProcPtr(&create_marker, kAAX_ProcPtrID_Create_EffectParameters);
    AAX_IComponentDescriptor* c = d->NewComponentDescriptor();
    // Assigning an error to this object throws, so a failed call ends the description without a
    // check after each line.
    AAX_CheckedResult result;
    result = c->AddAudioIn(0);
    if (describe_mode == Describe::failing_call)
        result = c->AddAudioOut(0); // the same field again
    if (describe_mode == Describe::throwing_other)
        throw std::runtime_error("broken");
    AAX_IPropertyMap* p = c->NewPropertyMap();
    p->AddProperty(11, 5);
    p->AddProperty(12, 6);
    // Property 11 is set twice on purpose: the map must end with two properties, 11 first with the
    // value 7, then 12.
    p->AddProperty(11, 7);
    result = c->AddProcessProcGeneric([](void* const[], const void*) {}, p, nullptr, nullptr, nullptr);
    d->AddComponent(c);
    collection->AddEffect("com.example.effect", d);
    collection->SetManufacturerName("Maker");
    collection->AddPackageName("Package");
    collection->SetPackageVersion(7);
    return result;
}

namespace {

// Starts the kit with a host that records its messages, and shuts it down when the test ends, even
// after a failed ASSERT. The list is cleared first so that counts of reports cover this test
// alone.
struct Host_services_scope {
    Host_services_scope() {
        reports.clear();
        AAX_Host_services services{record, record};
        ACFStartup(&services);
    }
    ~Host_services_scope() { ACFShutdown(); }
};

TEST(CheckedResult, ThrowsWithTheResultNameAndReportsIt) {
    Host_services_scope host;
    AAX_CheckedResult result;
    // Success neither throws nor reports, which the count of one report below confirms.
    result = AAX_SUCCESS;
    try {
        result = AAX_ERROR_MALFORMED_CHUNK;
        FAIL() << "no exception";
    } catch (const AAX::Exception::ResultError& e) {
        EXPECT_EQ(e.Result(), AAX_ERROR_MALFORMED_CHUNK);
        EXPECT_STREQ(e.what(), "AAX_ERROR_MALFORMED_CHUNK");
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "AAX_CheckedResult - throwing AAX_ERROR_MALFORMED_CHUNK");
    // A code without a name of its own is shown by its number.
    EXPECT_EQ(AAX_result_name(-1), "AAX_RESULT_-1");
}

TEST(Registration, RecordsTheDescriptionOnceAndFindsComponentsAndProcedures) {
    Host_services_scope host;
    describe_mode = Describe::good;
    describe_calls = 0;
    const AAX_Plugin_record* plugin = nullptr;
    ASSERT_EQ(ACFRegisterPlugin(&plugin), AAX_SUCCESS);
    // The second call must answer from the stored record; describing again would raise
    // describe_calls to 2.
    ASSERT_EQ(ACFRegisterPlugin(&plugin), AAX_SUCCESS);
    EXPECT_EQ(describe_calls, 1);
    EXPECT_STREQ(plugin->manufacturer_name, "Maker");
    ASSERT_EQ(plugin->effect_count, 1);
    const AAX_Effect_record& effect = plugin->effects[0];
    EXPECT_STREQ(effect.id, "com.example.effect");
    ASSERT_EQ(effect.name_count, 2);
    EXPECT_STREQ(effect.names[1], "Short");
    EXPECT_EQ(plugin->package_version, 7u);

    const AAX_Component_record* component = nullptr;
    ASSERT_EQ(ACFRegisterComponent(0, 0, &component), AAX_SUCCESS);
    ASSERT_EQ(component->property_count, 2);
    EXPECT_EQ(component->properties[0].id, 11);
    EXPECT_EQ(component->properties[0].value, 7); // added again: new value, old place
    EXPECT_NE(component->process_proc, nullptr);
    // The indices are effect, then component. The effect has a single component at index 0, so
    // index 1 is out of range.
    EXPECT_EQ(ACFRegisterComponent(0, 1, &component), AAX_ERROR_INVALID_ARGUMENT);

    void* proc = nullptr;
    EXPECT_EQ(ACFGetClassFactory(0, kAAX_ProcPtrID_Create_EffectParameters, &proc), AAX_SUCCESS);
    EXPECT_NE(proc, nullptr);
    // The description gave a procedure for creating parameters but none for a GUI, so this lookup
    // fails.
    EXPECT_EQ(ACFGetClassFactory(0, kAAX_ProcPtrID_Create_EffectGUI, &proc), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(ACFCanUnloadNow(), AAX_SUCCESS);
}

// Builds two separate collections and crosses their objects at each level: property map into
// component, component into effect, effect into collection. Each foreign object is refused, and
// the matching own object is then accepted, so a refusal does not spoil the owner.
TEST(Registration, TakesOnlyDescriptorsAndPropertyMapsItsOwnOwnerMade) {
    AAX_CCollection collection;
    AAX_CCollection other;
    AAX_IEffectDescriptor* effect = collection.NewDescriptor();
    AAX_IEffectDescriptor* foreign_effect = other.NewDescriptor();
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    AAX_IComponentDescriptor* foreign_component = foreign_effect->NewComponentDescriptor();
    // Naming the pointer type converts the lambda once, so the same address can be compared with
    // the record at the end.
    const AAX_CProcessProc proc = [](void* const[], const void*) {};

    EXPECT_EQ(component->AddProcessProcGeneric(proc, foreign_component->NewPropertyMap(), nullptr, nullptr,
                                               nullptr),
              AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(component->AddProcessProcGeneric(proc, component->NewPropertyMap(), nullptr, nullptr, nullptr),
              AAX_SUCCESS);
    EXPECT_EQ(effect->AddComponent(foreign_component), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(effect->AddComponent(component), AAX_SUCCESS);
    EXPECT_EQ(collection.AddEffect("com.example.effect", foreign_effect), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.AddEffect("com.example.effect", effect), AAX_SUCCESS);

    const AAX_Plugin_record& plugin = collection.record();
    // Counts of one show that the refused calls left nothing behind.
    ASSERT_EQ(plugin.effect_count, 1);
    ASSERT_EQ(plugin.effects[0].component_count, 1);
    EXPECT_EQ(plugin.effects[0].components[0].process_proc, proc);
}

TEST(Registration, AFailedDescriptionEndsRegistrationWithItsResultAndIsReported) {
    Host_services_scope host;
    const AAX_Plugin_record* plugin = nullptr;
    describe_mode = Describe::failing_call;
    EXPECT_EQ(ACFRegisterPlugin(&plugin), AAX_ERROR_INVALID_FIELD_INDEX);
    EXPECT_EQ(plugin, nullptr);
    // One failure gives two reports: the checked result as it throws, then registration as it
    // catches.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "AAX_CheckedResult - throwing AAX_ERROR_INVALID_FIELD_INDEX");
    EXPECT_EQ(reports[1], "AAXRegisterPlugin exception caught: AAX_ERROR_INVALID_FIELD_INDEX");

    describe_mode = Describe::throwing_other;
    // A foreign exception carries no AAX result, so the test asks only for some error, and for the
    // exception's text in the last report.
    EXPECT_NE(ACFRegisterPlugin(&plugin), AAX_SUCCESS);
    EXPECT_EQ(reports.back(), "AAXRegisterPlugin exception caught: broken");

    // A failed description is not remembered: within the same startup the next call describes
    // again and can succeed.
    describe_mode = Describe::good;
    EXPECT_EQ(ACFRegisterPlugin(&plugin), AAX_SUCCESS);
}

/// A host that gives a rate and takes everything else.
class Host_controller : public AAX_IController {
public:
    AAX_Result GetSampleRate(float* rate) const override {
        *rate = 48000;
        return AAX_SUCCESS;
    }
    AAX_Result SetSignalLatency(std::int32_t) override { return AAX_SUCCESS; }
    AAX_Result PostPacket(AAX_CFieldIndex, const void*, std::uint32_t) override { return AAX_SUCCESS; }
};

/// One parameter shown as a number with a unit, in a text too long to be kept without allocating.
class Gain_effect : public AAX_CEffectParameters {
protected:
    AAX_Result EffectInit() override {
        // The text becomes "12.5 decibels of gain, or so", 28 characters. That exceeds the 15 or
        // 22 that common std::string implementations hold in place, so making it has to allocate.
        return mParameterManager.AddParameter(new AAX_CParameter<double>(
            "gain", "Gain", 12.5, AAX_CStateTaperDelegate<double>(0, 100),
            AAX_CUnitDisplayDelegateDecorator<double>(AAX_CNumberDisplayDelegate<double, 1, 1>(),
                                                      "decibels of gain, or so"),
            true));
    }
};

TEST(EffectParameters, UninitializeLetsGoOfTheController) {
    Host_controller controller;
    Gain_effect effect;
    ASSERT_EQ(effect.Initialize(&controller, nullptr), AAX_SUCCESS);
    // Without this check the null after Uninitialize would also pass if the controller had never
    // been stored.
    ASSERT_EQ(effect.Controller(), &controller);
    EXPECT_EQ(effect.Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(effect.Controller(), nullptr) << "the host's controller may be gone after Uninitialize";
}

TEST(EffectParameters, AValueTextWithoutMemoryIsAnErrorAndNoException) {
    if (!moxa::Allocation_watch::available())
        GTEST_SKIP() << "allocations cannot be refused under this sanitizer";
    Host_controller controller;
    Gain_effect effect;
    ASSERT_EQ(effect.Initialize(&controller, nullptr), AAX_SUCCESS);
    // Each run refuses one more of the call's allocations than the last let through, until none is.
    for (std::size_t succeeding = 0;; ++succeeding) {
        // Bounds the loop, which otherwise would not end if every run met a refusal.
        ASSERT_LT(succeeding, 100u) << "the call never ran without a refusal";
        char text[64] = "unchanged";
        AAX_Result result = AAX_SUCCESS;
        bool refused = false;
        {
            // The refusal lasts only for this block. The checks below run after it, because the
            // test framework may allocate for its own messages.
            const moxa::Allocation_failure failure(succeeding);
            result = effect.GetParameterValueString("gain", text, sizeof text);
            refused = failure.refused();
        }
        if (!refused) {
            EXPECT_EQ(result, AAX_SUCCESS);
            EXPECT_STREQ(text, "12.5 decibels of gain, or so");
            // The loop ends at the first run without a refusal. If that were run 0, the call would
            // have made no allocation and no failure would have been tested.
            EXPECT_GT(succeeding, 0u) << "the text is made without allocating: nothing was tried";
            break;
        }
        EXPECT_EQ(result, AAX_ERROR_NULL_OBJECT) << "with " << succeeding << " allocations let through";
    }
}

TEST(Parameter, TypedAccessSucceedsOnlyForItsOwnType) {
    AAX_CParameter<std::int32_t> p("id", "Name", 1, AAX_CStateTaperDelegate<std::int32_t>(0, 3),
                                   AAX_CNumberDisplayDelegate<std::int32_t, 0, 1>(), true);
    std::int32_t i = 0;
    double d = 0;
    bool b = false;
    EXPECT_TRUE(p.GetValueAsInt32(&i));
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(p.GetValueAsDouble(&d));
    EXPECT_FALSE(p.GetValueAsBool(&b));
    // A double is refused even though 2.0 would fit the range: there is no conversion between
    // types.
    EXPECT_FALSE(p.SetValueWithDouble(2.0));
    EXPECT_TRUE(p.SetValueWithInt32(9)); // limited to the taper's range
    p.GetValueAsInt32(&i);
    EXPECT_EQ(i, 3);
    // The caller owns the clone, hence the unique_ptr. It keeps the identifier and the same
    // strictness about types.
    std::unique_ptr<AAX_IParameterValue> copy(p.CloneValue());
    EXPECT_STREQ(copy->Identifier(), "id");
    EXPECT_TRUE(copy->GetValueAsInt32(&i));
    EXPECT_FALSE(copy->GetValueAsFloat(nullptr));
    // The value 3 is the top of the range 0 to 3, so its normalized form is 1.0, and NaN must not
    // disturb it.
    p.UpdateNormalizedValue(std::nan(""));
    EXPECT_EQ(p.GetNormalizedValue(), 1.0);
}

TEST(Delegates, StateTaperPicksTheNearestStateAndDisplaysCompose) {
    const AAX_CStateTaperDelegate<std::int32_t> taper(0, 3);
    // With states 0 to 3 the position is x times 3, rounded: 0.16 gives 0.48 and state 0, 0.17
    // gives 0.51 and state 1, and the tie at 0.5, 1.5, goes up to 2. Positions outside 0 to 1 end
    // at the nearest limit.
    const std::vector<std::pair<double, std::int32_t>> cases = {
        {0.0, 0}, {0.16, 0}, {0.17, 1}, {1.0 / 3, 1}, {0.5, 2}, {2.0 / 3, 2}, {1.0, 3}, {-1.0, 0}, {7.0, 3}};
    for (auto [x, state] : cases)
        EXPECT_EQ(taper.NormalizedToReal(x), state) << x;
    EXPECT_DOUBLE_EQ(taper.RealToNormalized(2), 2.0 / 3);

    std::string text;
    AAX_CUnitDisplayDelegateDecorator<double> unit(AAX_CNumberDisplayDelegate<double, 1, 1>(), "dB");
    // Going through the clone checks that copying the decorator brings along the number delegate
    // it wraps and the unit.
    std::unique_ptr<AAX_IDisplayDelegate<double>> clone(unit.Clone());
    ASSERT_TRUE(clone->ValueToString(18.04, &text));
    EXPECT_EQ(text, "18.0 dB");
    double v = 0;
    ASSERT_TRUE(clone->StringToValue("12.5 dB", &v));
    EXPECT_EQ(v, 12.5);

    const char* states[] = {"A", "B"};
    AAX_CStateDisplayDelegate<std::int32_t> names(2, states, 0);
    EXPECT_TRUE(names.ValueToString(1, &text));
    EXPECT_EQ(text, "B");
    // Two names cover the values 0 and 1; 2 is past the last and is refused.
    EXPECT_FALSE(names.ValueToString(2, &text));
}

TEST(Delegates, NumbersUseAPointWhateverTheProcessLocale) {
    // Declared first, so the comma locale is in force for all conversions below, if the machine
    // has one.
    const moxa::Comma_locale comma_locale;
    if (comma_locale.name() == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";

    const AAX_CUnitDisplayDelegateDecorator<double> unit(AAX_CNumberDisplayDelegate<double, 1, 1>(), "%");
    std::string text;
    const bool shown = unit.ValueToString(37.5, &text);
    double parsed = 0;
    // Leading space and a plus sign are accepted. The second decimal survives although display
    // uses only one, so reading does not round to the display's precision.
    const bool read = unit.StringToValue(" +12.25 %", &parsed);
    double fraction = 0;
    const bool comma = unit.StringToValue("12,25 %", &fraction);

    ASSERT_TRUE(shown);
    EXPECT_EQ(text, "37.5 %");
    ASSERT_TRUE(read);
    EXPECT_EQ(parsed, 12.25);
    // A comma is no decimal point in any locale: the text is refused, not read as 12.
    EXPECT_FALSE(comma);
    EXPECT_EQ(fraction, 0.0);
}

TEST(Delegates, AnIntegerOutsideItsTypeIsRefused) {
    // Shows no decimals, yet reads text with a fraction by dropping it toward zero. So "12.7"
    // gives 12, and "-2147483648.9" is still in range because it becomes the lowest int32.
    const AAX_CNumberDisplayDelegate<std::int32_t, 0, 0> number;
    struct Case {
        const char* text;
        bool read;
        std::int32_t value;
    };
    for (const Case& c : {Case{"2147483647", true, 2147483647}, Case{"-2147483648", true, -2147483647 - 1},
                          Case{"-2147483648.9", true, -2147483647 - 1}, Case{"2147483648", false, 7},
                          Case{"-2147483649", false, 7}, Case{"1e20", false, 7}, Case{"-1e20", false, 7},
                          Case{"12.7", true, 12}}) {
        // 7 is the result of no accepted case, so finding it afterwards shows that a refused text
        // left the output untouched.
        std::int32_t value = 7;
        EXPECT_EQ(number.StringToValue(c.text, &value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace
