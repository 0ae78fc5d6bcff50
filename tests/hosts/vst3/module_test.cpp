// The built module as a workstation sees it: factory, classes, parameters, texts and views.

#include "tests/hosts/module_export.h"
#include "tests/hosts/vst3/vst3_test_host.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace pelmot_host {
namespace {

// Checks the plug-in through its binary interface, from the factory down to a single editor view.
// The two factory tests share one loaded module, while the load test works on a file of its own
// and pairs init, exit and unload itself. The controller tests each build a fresh instance, so no
// parameter value carries over from one to the next, and they stop at once if that instance is not
// usable. Expected results sit in tables of literal values, walked row by row with a trace that
// names the failing row. Host strings pass through a narrowing helper first, so that they compare
// as plain text.
std::string text(const String128 s) {
    std::string out;
    // The bound comes first, so a title that fills all 128 units without a terminator is not read
    // past its end.
    for (int i = 0; i < 128 && s[i]; ++i)
        out += static_cast<char>(s[i] < 128 ? s[i] : '?');
    return out;
}

// Finds the length of a zero-terminated literal, which the trace of the text table needs to narrow
// it.
std::u16string utf16(const char16_t* s) {
    return s;
}

using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();

TEST(Module, LoadsAndNamesItsMakerAndItsTwoClasses) {
    auto& loaded = Loaded_module::get();
    ASSERT_TRUE(loaded.module) << loaded.error;
    auto factory = loaded.module->getFactory().get();
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Quorbel Audio");
    EXPECT_NE(std::string(info.url).find("example.com"), std::string::npos);
    EXPECT_NE(std::string(info.email).find("example.com"), std::string::npos);
    EXPECT_EQ(info.flags, 0x10);

    // Stops here on another count, because the table below has exactly two rows and is indexed by
    // class number.
    ASSERT_EQ(factory->countClasses(), 2);
    auto factory2 = FUnknownPtr<IPluginFactory2>(factory);
    ASSERT_TRUE(factory2);
    struct Expected {
        const char* category;
        const char* sub_categories;
        uint32 flags;
        // The last four bytes of the 16-byte class id, which tell the processor from the
        // controller; the first twelve are the same for both.
        const char* last_code;
    };
    const Expected expected[] = {{"Audio Module Class", "Fx|Distortion", 1, "proc"},
                                 {"Component Controller Class", "", 0, "ctrl"}};
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        PClassInfo2 c{};
        ASSERT_EQ(factory2->getClassInfo2(i, &c), kResultOk);
        EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(c.category, expected[i].category);
        EXPECT_STREQ(c.name, "Tessly 01 - Pelmot");
        EXPECT_EQ(c.classFlags, expected[i].flags);
        EXPECT_STREQ(c.subCategories, expected[i].sub_categories);
        EXPECT_STREQ(c.vendor, "");
        EXPECT_STREQ(c.version, "1.0.0");
        EXPECT_STREQ(c.sdkVersion, "VST 3.8.0");
        // Exactly twelve characters with no terminator, so the ids are compared as raw bytes and
        // not as strings. A saved project finds its plug-in by this id, so a change here would cut
        // old projects off.
        const char id_start[] = {'a', 'x', 'o', 'm', 'r', 'Q', 'l', 'b', 'p', 'e', 'l', 'm'};
        EXPECT_EQ(std::memcmp(c.cid, id_start, 12), 0);
        EXPECT_EQ(std::memcmp(c.cid + 12, expected[i].last_code, 4), 0);
    }
}

TEST(Module, GivesOneFactoryAndCountsItsUsers) {
    auto& loaded = Loaded_module::get();
    ASSERT_TRUE(loaded.module) << loaded.error;
    auto* first = loaded.module->getFactory().get().get();
    // Through the module's own entry point, as a second host component would ask for it.
    HMODULE handle = GetModuleHandleW(L"Pelmot.vst3");
    ASSERT_NE(handle, nullptr);
    auto get_factory = export_of<GetFactoryProc>(handle, "GetPluginFactory");
    ASSERT_NE(get_factory, nullptr);
    // addRef returns the count after adding, so one less is the count before this probe, and the
    // release below restores it.
    const uint32 before = first->addRef() - 1;
    first->release();
    IPluginFactory* second = get_factory();
    EXPECT_EQ(second, first);
    // The entry point hands out the same object with a reference added, which makes before + 1,
    // and this probe makes before + 2. The two releases give both back, so the shared factory ends
    // as it began.
    EXPECT_EQ(second->addRef(), before + 2);
    second->release();
    second->release();
}

TEST(Module, LoadsMakesInstancesAndUnloadsAgainAndAgain) {
    // A copy of the file of its own, so that the loads here are not the test program's shared one.
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring copy = std::wstring(temp) + L"pelmot_load_test.vst3";
    const std::string bundle = PELMOT_VST3_BUNDLE;
    const std::wstring file(bundle.begin(), bundle.end());
    // FALSE lets the copy replace one that an earlier run left behind.
    ASSERT_TRUE(CopyFileW((file + L"\\Contents\\x86_64-win\\Pelmot.vst3").c_str(), copy.c_str(), FALSE));
    using Entry = bool (*)();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        HMODULE module = LoadLibraryW(copy.c_str());
        ASSERT_NE(module, nullptr);
        auto init = export_of<Entry>(module, "InitDll");
        auto exit = export_of<Entry>(module, "ExitDll");
        auto get_factory = export_of<GetFactoryProc>(module, "GetPluginFactory");
        ASSERT_TRUE(init && exit && get_factory);
        // Init comes before the first factory call, and exit only after the factory is released.
        ASSERT_TRUE(init());
        IPluginFactory* factory = get_factory();
        ASSERT_NE(factory, nullptr);
        PClassInfo info{};
        for (int32 i = 0; i < factory->countClasses(); ++i) {
            ASSERT_EQ(factory->getClassInfo(i, &info), kResultOk);
            FUnknown* object = nullptr;
            // Asks for the base interface, which both classes have, so one loop serves the
            // processor and the controller.
            ASSERT_EQ(factory->createInstance(info.cid, FUnknown::iid, reinterpret_cast<void**>(&object)),
                      kResultOk);
            // Holds a reference of its own until the end of this pass. The release of object below
            // is therefore not the last one; the instance goes when base leaves scope.
            auto base = FUnknownPtr<IPluginBase>(object);
            ASSERT_TRUE(base);
            // A null host context must be accepted, and initialize is paired with terminate before
            // the instance is released.
            EXPECT_EQ(base->initialize(nullptr), kResultOk);
            EXPECT_EQ(base->terminate(), kResultOk);
            object->release();
        }
        // Zero shows that no instance or earlier round still holds the factory, so the code can be
        // unloaded.
        EXPECT_EQ(factory->release(), 0u);
        EXPECT_TRUE(exit());
        // One init allows one successful exit; the second must report failure.
        EXPECT_FALSE(exit()) << "more exits than inits";
        ASSERT_TRUE(FreeLibrary(module));
    }
    // Comes after the last FreeLibrary, since Windows does not delete a file that is still loaded
    // as a module.
    DeleteFileW(copy.c_str());
}

TEST(Controller, RegistersTheProductsParametersAndTheHostOnes) {
    Instance plug(48000, 512);
    ASSERT_TRUE(plug.ok());
    struct Row {
        ParamID id;
        const char* title;
        int32 steps;
        double default_value;
        int32 flags;
    };
    // Rows stand in the order of the controller's indices, not looked up by id, so a reordered
    // registration fails too. A step count of 3 means four choices, and 0 means a continuous
    // value.
    const Row rows[] = {
        {0, "Enabled", 1, 1.0, ParameterInfo::kCanAutomate},
        {1, "Slam", 0, 0.0, ParameterInfo::kCanAutomate},
        {2, "Noise", 0, 0.0, ParameterInfo::kCanAutomate},
        {3, "Drive", 0, 0.0, ParameterInfo::kCanAutomate},
        {4, "Grade", 3, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
        {0x40000000, "Meter", 0, 0.0, 18},
        {0x40000001, "Meter", 0, 0.0, 18},
        {0x60000000, "Latency", 0, 0.0, 18},
        {0x60000001, "Bypass", 1, 0.0, 0x10001},
    };
    ASSERT_EQ(plug.controller->getParameterCount(), 9);
    for (int32 i = 0; i < 9; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(plug.controller->getParameterInfo(i, info), kResultOk);
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(info.id, rows[i].id);
        EXPECT_EQ(text(info.title), rows[i].title);
        EXPECT_EQ(text(info.shortTitle), rows[i].title);
        EXPECT_EQ(text(info.units), "");
        EXPECT_EQ(info.stepCount, rows[i].steps);
        EXPECT_EQ(info.defaultNormalizedValue, rows[i].default_value);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, rows[i].flags);
    }
    auto units = FUnknownPtr<IUnitInfo>(plug.controller);
    ASSERT_TRUE(units);
    // Unit id 0 is the root unit, so the parameters need no unit list of their own.
    EXPECT_EQ(units->getUnitCount(), 0);
}

TEST(Controller, TurnsValuesIntoTextsAndBack) {
    Instance plug(48000, 512);
    ASSERT_TRUE(plug.ok());
    auto& c = *plug.controller;
    String128 s{};
    struct To_text {
        ParamID id;
        double value;
        const char* text;
    };
    // Drive spans 36 dB, so 0.5 gives 18 and 1.5 is first limited to 1 and gives 36. Grade has
    // three steps, so 2/3 lands on index 2, which is Lo-2. Switches turn on at 0.5 exactly.
    const To_text to_text[] = {
        {0x60000001, 0.5, "On"}, {0x60000001, 0.2, "Off"}, {0, 0.51, "True"},
        {0, 0.5, "True"},        {2, 0.426, "43 %"},       {3, 0.5, "+18.0 dB"},
        {4, 2.0 / 3, "Lo-2"},    {4, 1.0, "Dirt"},         {3, 1.5, "+36.0 dB"}, // limited to 0..1
    };
    for (const auto& t : to_text) {
        SCOPED_TRACE(t.text);
        ASSERT_EQ(c.getParamStringByValue(t.id, t.value, s), kResultOk);
        EXPECT_EQ(text(s), t.text);
    }
    EXPECT_EQ(c.getParamStringByValue(7, 0.5, s), kResultFalse);
    // Unlike 1.5 above, a NaN has no nearest value in the range, so it is refused.
    EXPECT_NE(c.getParamStringByValue(3, std::numeric_limits<double>::quiet_NaN(), s), kResultOk);

    struct From_text {
        ParamID id;
        const char16_t* text;
        tresult result;
        double value;
    };
    // The unit may be left out, so "50 %" and "50" both give 0.5, and "12 dB" gives 12/36. List
    // names must match in case. Finite numbers out of range are limited, but nan and inf are
    // refused. Bypass shows "On" yet does not read it back.
    const From_text from_text[] = {
        {4, u"Lo-2", kResultOk, 2.0 / 3},     {4, u"lo-2", kResultFalse, 0},
        {1, u"50 %", kResultOk, 0.5},         {1, u"50", kResultOk, 0.5},
        {1, u"250", kResultOk, 1.0}, // limited to 0..1
        {1, u"nan", kResultFalse, 0},         {1, u"inf", kResultFalse, 0},
        {1, u"-inf %", kResultFalse, 0},      {3, u"12 dB", kResultOk, 12.0 / 36},
        {0x60000001, u"On", kResultFalse, 0},
    };
    for (const auto& t : from_text) {
        SCOPED_TRACE(std::string(t.text, t.text + utf16(t.text).size()));
        // Starts outside 0..1, so a call that reports success without writing a value fails the
        // comparison.
        ParamValue value = -1;
        ASSERT_EQ(c.getParamValueByString(t.id, const_cast<TChar*>(t.text), value), t.result);
        if (t.result == kResultOk)
            EXPECT_DOUBLE_EQ(value, t.value);
    }
    // A digit followed by half of a surrogate pair: the text must be refused as a whole, not read
    // as 5.
    char16_t lone_surrogate[] = {u'5', 0xD800, 0};
    ParamValue value = 0;
    EXPECT_EQ(c.getParamValueByString(1, reinterpret_cast<TChar*>(lone_surrogate), value), kResultFalse);

    // The meter has no plain scale of its own here: 0.7 still gives 0.
    EXPECT_EQ(c.normalizedParamToPlain(0x40000000, 0.7), 0.0);
    EXPECT_EQ(c.normalizedParamToPlain(3, 0.5), 18.0);
    EXPECT_EQ(c.normalizedParamToPlain(0x60000001, 0.6), 1.0);
    EXPECT_DOUBLE_EQ(c.plainParamToNormalized(4, 3), 1.0);
}

TEST(Controller, ConvertsWithinEachParametersRangeAndANaNToItsDefault) {
    Instance plug(48000, 512);
    ASSERT_TRUE(plug.ok());
    auto& c = *plug.controller;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        ParamID id;
        double from;
        double to;
    };
    // Values are limited before scaling: 1.5 of Slam becomes 1 and then 100. A NaN gives the
    // default instead, which is 1 for Enabled and 0 for the other ids listed.
    const Case to_plain[] = {
        {1, 1.5, 100.0}, {1, -0.5, 0.0}, {3, inf, 36.0}, {4, 2.0, 3.0},          {0, -1.0, 0.0},
        {1, nan, 0.0},   {0, nan, 1.0},  {4, nan, 0.0},  {0x60000001, nan, 0.0},
    };
    for (const auto& t : to_plain)
        EXPECT_EQ(c.normalizedParamToPlain(t.id, t.from), t.to) << t.id << " from " << t.from;
    // The same rules the other way: 150 is limited to 100 and gives 1.0, and Grade 7 is limited to
    // 3 and gives 1.0.
    const Case to_normalized[] = {
        {1, 150.0, 1.0}, {4, 7.0, 1.0}, {1, -20.0, 0.0}, {3, -inf, 0.0},         {4, -2.0, 0.0},
        {0, 3.0, 1.0},   {0, nan, 1.0}, {3, nan, 0.0},   {0x60000001, nan, 0.0},
    };
    for (const auto& t : to_normalized)
        EXPECT_EQ(c.plainParamToNormalized(t.id, t.from), t.to) << t.id << " from " << t.from;
}

TEST(Controller, KeepsHostValuesWithinZeroToOne) {
    Instance plug(48000, 512);
    ASSERT_TRUE(plug.ok());
    auto& c = *plug.controller;
    EXPECT_EQ(c.setParamNormalized(3, 1.5), kResultOk);
    EXPECT_EQ(c.getParamNormalized(3), 1.0);
    EXPECT_NE(c.setParamNormalized(3, std::numeric_limits<double>::quiet_NaN()), kResultOk);
    // The setter is stricter than the conversions above, which limit an infinity to the range.
    EXPECT_NE(c.setParamNormalized(3, -std::numeric_limits<double>::infinity()), kResultOk);
    // Still the 1.0 from the first call: a refused value leaves the stored one alone.
    EXPECT_EQ(c.getParamNormalized(3), 1.0);
    EXPECT_EQ(c.setParamNormalized(99, 0.5), kResultFalse);
}

TEST(Controller, OffersTheEditorViewByItsExactName) {
    Instance plug(48000, 512);
    ASSERT_TRUE(plug.ok());
    EXPECT_EQ(plug.controller->createView(nullptr), nullptr);
    // The name is matched with its case.
    EXPECT_EQ(plug.controller->createView("Editor"), nullptr);
    IPlugView* view = plug.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
    ViewRect size{};
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 316);
    EXPECT_EQ(size.getHeight(), 240);
    // createView hands its reference to the caller, who must release it.
    view->release();
}

TEST(Controller, AViewKeepsItsControllerUntilItGoes) {
    // Held by pointer so that the instance can be destroyed in mid-test, before the view.
    auto plug = std::make_unique<Instance>(48000, 512);
    ASSERT_TRUE(plug->ok());
    auto references = [](FUnknown* object) {
        const uint32 count = object->addRef() - 1;
        object->release();
        return count;
    };
    // A borrowed pointer that adds no reference and so does not disturb the counts.
    IEditController* controller = plug->controller;
    const uint32 before = references(controller);
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(references(controller), before + 1);

    // The host lets go of the instance first; the view still reaches the controller's stored size.
    ViewRect size{0, 0, 400, 300};
    ASSERT_EQ(view->onSize(&size), kResultOk);
    plug.reset();
    // Cleared so that 400 by 300 can only come back from the view, not from what the test passed
    // in.
    size = {};
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 400);
    EXPECT_EQ(size.getHeight(), 300);
    // The view's last reference; after it the view is gone.
    EXPECT_EQ(view->release(), 0u);
}

} // namespace
} // namespace pelmot_host
