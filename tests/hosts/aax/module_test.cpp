// The module as a host sees it: its description, its instances and their state, through the exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "tests/hosts/aax/aax_test_host.h"

namespace aax_host {
namespace {

/// The component's value of a property; none when it has not the property.
std::optional<AAX_CPropertyValue> property(const AAX_Component_record& c, std::int32_t id) {
    const std::span properties(c.properties, static_cast<std::size_t>(c.property_count));
    const auto found = std::ranges::find(properties, id, &AAX_Property_record::id);
    return found == properties.end() ? std::nullopt : std::optional(found->value);
}

const AAX_Field_record* field(const AAX_Component_record& c, AAX_CFieldIndex index) {
    const std::span fields(c.fields, static_cast<std::size_t>(c.field_count));
    const auto found = std::ranges::find(fields, index, &AAX_Field_record::index);
    return found == fields.end() ? nullptr : &*found;
}

TEST(Module, DescribesOneEffectWithAStereoAndAMonoComponent) {
    Module module;
    ASSERT_TRUE(module.ok());
    const AAX_Plugin_record& plugin = module.plugin();
    EXPECT_STREQ(plugin.manufacturer_name, "Quorbel Audio");
    ASSERT_EQ(plugin.package_name_count, 2);
    EXPECT_STREQ(plugin.package_names[0], "Tessly 01 - Pelmot");
    EXPECT_STREQ(plugin.package_names[1], "Pelm");
    EXPECT_EQ(plugin.package_version, 356u);
    ASSERT_EQ(plugin.effect_count, 1);
    const AAX_Effect_record& effect = plugin.effects[0];
    EXPECT_STREQ(effect.id, "com.quorbel-audio.Pelmot");
    ASSERT_EQ(effect.name_count, 2);
    EXPECT_STREQ(effect.names[0], "Tessly 01 - Pelmot");
    EXPECT_STREQ(effect.names[1], "Pelm");
    ASSERT_EQ(effect.category_count, 1);
    EXPECT_EQ(effect.categories[0], 0x40u);
    ASSERT_EQ(effect.component_count, 2);

    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const AAX_Component_record& c = effect.components[index];
        const std::int32_t stem = index == 0 ? AAX_eStemFormat_Stereo : AAX_eStemFormat_Mono;
        EXPECT_EQ(property(c, 51), stem);
        EXPECT_EQ(property(c, 52), stem);
        EXPECT_EQ(property(c, 13), index);
        EXPECT_EQ(property(c, 11), static_cast<std::int32_t>(aax_four_cc("Qrbl")));
        EXPECT_EQ(property(c, 12), static_cast<std::int32_t>(aax_four_cc("pelm")));
        for (std::int32_t id : {60, 300, 306, 309})
            EXPECT_EQ(property(c, id), 1) << id;
        EXPECT_EQ(property(c, 56), 0);
        EXPECT_EQ(property(c, 304), 0);
        EXPECT_FALSE(property(c, 14).has_value());
        EXPECT_NE(c.process_proc, nullptr);

        for (AAX_CFieldIndex f : {4, 5, 7, 14, 21, 23}) {
            ASSERT_NE(field(c, f), nullptr) << f;
            EXPECT_EQ(field(c, f)->kind, AAX_eField_PrivateData);
            EXPECT_EQ(field(c, f)->size, 4u);
        }
        EXPECT_EQ(field(c, 22)->kind, AAX_eField_PrivateData);
        EXPECT_EQ(field(c, 22)->size, 8u);
        EXPECT_EQ(field(c, 24)->kind, AAX_eField_DataInPort);
        EXPECT_EQ(field(c, 24)->size, 8u);
        EXPECT_EQ(field(c, 6)->kind, AAX_eField_MIDINode);
        EXPECT_STREQ(field(c, 6)->name, "Transport");
        EXPECT_EQ(field(c, 25), nullptr);
        EXPECT_EQ(field(c, 0)->kind, AAX_eField_AudioIn);
        EXPECT_EQ(field(c, 2)->kind, AAX_eField_AudioBufferLength);
    }
    EXPECT_NE(module.procedure(kAAX_ProcPtrID_Create_EffectParameters), nullptr);
    EXPECT_NE(module.procedure(kAAX_ProcPtrID_Create_EffectGUI), nullptr);
}

TEST(Module, InstancesReportTheLatencyAndShowTheParameters) {
    Module module;
    ASSERT_TRUE(module.ok());
    Module::assertions().clear();
    for (auto [rate, latency] : std::vector<std::pair<float, int>>{{44100, 87}, {48000, 68}, {96000, 71}}) {
        Instance plug(module, 0, rate);
        ASSERT_TRUE(plug.ok());
        EXPECT_EQ(plug.latency(), latency);
    }
    // The sixth synchronized parameter reports, and the instance goes on.
    EXPECT_NE(std::find(Module::assertions().begin(), Module::assertions().end(),
                        "min_queue_size >= mSynchronizedParameters.size()"),
              Module::assertions().end());
    Instance plug(module, 1, 44100);
    std::int32_t count = 0;
    plug.effect().GetNumberOfParameters(&count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(plug.text("0x00000000"), "True");
    EXPECT_EQ(plug.text("MasterBypassID"), "Bypass");
    plug.set("0x00000004", 2.0 / 3.0);
    EXPECT_EQ(plug.text("0x00000004"), "Lo-2");
    plug.set("0x00000001", 0.5);
    EXPECT_EQ(plug.text("0x00000001"), "50.0 %");
}

TEST(Module, WithoutASampleRateInitialisationFailsAndNothingIsRendered) {
    Module module;
    Instance plug(module, 0, 0.0f);
    EXPECT_NE(plug.init_result(), AAX_SUCCESS);
    const Channels out = plug.process(Channels(2, std::vector<float>(64, 0.5f)));
    EXPECT_EQ(*std::max_element(out[0].begin(), out[0].end()), 0.0f);
}

TEST(Module, TheStateChunkRoundTripsAndCompares) {
    Module module;
    Instance a(module, 0, 48000);
    ASSERT_TRUE(a.ok());
    a.set("0x00000001", 1.0 / 3.0);
    a.set("0x00000003", 0.5);
    a.set("0x00000004", 1.0);
    a.set("MasterBypassID", 1.0);
    const auto saved = a.save();
    ASSERT_FALSE(saved.empty());
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(saved.data());
    EXPECT_EQ(chunk->fSize, 188);
    EXPECT_EQ(chunk->fVersion, -1);
    EXPECT_STREQ(chunk->fName, "AAX Plug-in State");
    EXPECT_TRUE(a.compare(saved)); // Slam at 100/3 is the state the chunk was written from

    Instance b(module, 0, 48000);
    EXPECT_FALSE(b.compare(saved));
    EXPECT_EQ(b.restore(saved), AAX_SUCCESS);
    EXPECT_TRUE(b.compare(saved));
    EXPECT_EQ(b.text("0x00000003"), "18.0 dB");
    EXPECT_EQ(b.text("0x00000004"), "Dirt");
    EXPECT_EQ(b.save(), saved); // the bypass came along too

    std::int32_t chunks = 0;
    AAX_CTypeID id = 0;
    b.effect().GetNumberOfChunks(&chunks);
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(b.effect().GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ(b.effect().GetChunkIDFromIndex(-1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    std::uint32_t size = 7;
    EXPECT_EQ(b.effect().GetChunkSize(aax_four_cc("abcd"), &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
    std::vector<unsigned char> wrong = saved;
    reinterpret_cast<AAX_SPlugInChunk*>(wrong.data())->fChunkID = aax_four_cc("abcd");
    EXPECT_TRUE(b.compare(wrong));
    EXPECT_EQ(b.effect().SetChunk(aax_four_cc("abcd"), reinterpret_cast<AAX_SPlugInChunk*>(wrong.data())),
              AAX_ERROR_INVALID_CHUNK_ID);
}

TEST(Module, GetChunkNeedsAMatchingGetChunkSize) {
    Module module;
    Instance plug(module, 0, 48000);
    std::vector<unsigned char> record(AAX_chunk_record_size(188));
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    EXPECT_EQ(plug.effect().GetChunk(aax_four_cc("moxa"), chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    std::uint32_t size = 0;
    plug.effect().GetChunkSize(aax_four_cc("moxa"), &size);
    EXPECT_EQ(plug.effect().GetChunk(aax_four_cc("moxa"), chunk), AAX_SUCCESS);
}

TEST(Module, UnloadsOnlyWhenNothingIsAlive) {
    Module module;
    {
        Instance plug(module, 0, 48000);
        EXPECT_NE(module.can_unload(), AAX_SUCCESS);
    }
    EXPECT_EQ(module.can_unload(), AAX_SUCCESS);
}

} // namespace
} // namespace aax_host
