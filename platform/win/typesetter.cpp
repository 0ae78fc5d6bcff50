/*
 * Turns a string into positioned glyphs in one of the embedded fonts, with DirectWrite doing the
 * shaping. font_collection() loads the fonts on first use into a private collection and records
 * their metrics. Typesetter::set finds the entry for a key, lay_out draws the text into a
 * RunCollector instead of onto a surface, and set then adds the collected advances up into pen
 * positions. The fonts stay loaded in one shared object for later calls.
 */
#include "platform/win/typesetter.h"

#include <cfloat>
#include <string_view>

#include "platform/win/com_ptr.h"
#include "platform/win/embedded_fonts.h"
#include "platform/win/text_conversion.h"
#include "platform/win/win32.h"

#include <dwrite_3.h>

namespace moxa {

namespace {

// Metrics are kept at this size and scaled to the requested one.
constexpr float metrics_size = 12.0f;

// A font that loaded fully, with what selects it in the collection and its metrics at
// metrics_size.
struct Font_entry {
    std::string key;
    std::wstring family;
    std::int32_t weight = 400;
    bool oblique = false;
    float ascent = 0;
    float descent = 0;
    float line_gap = 0;
};

/// The embedded fonts as one private DirectWrite collection. [any thread] once built.
class Font_collection {
public:
    Font_collection();
    ~Font_collection();
    Font_collection(const Font_collection&) = delete;
    Font_collection& operator=(const Font_collection&) = delete;

    // Null also when the collection could not be built, even if entries were filled; lay_out
    // relies on this and uses factory and collection unchecked.
    const Font_entry* find(const std::string& key) const {
        if (!collection)
            return nullptr;
        for (const Font_entry& e : entries)
            if (e.key == key)
                return &e;
        return nullptr;
    }

    std::vector<Font_entry> entries;
    Com_ptr<IDWriteFactory5> factory;
    Com_ptr<IDWriteFontSetBuilder1> builder;
    Com_ptr<IDWriteInMemoryFontFileLoader> loader;
    // Guards the destructor: when set, factory and loader both exist.
    bool loader_registered = false;
    Com_ptr<IDWriteFontSet> font_set;
    Com_ptr<IDWriteFontCollection1> collection;
};

// On an early failure collection stays null, so find() knows no key and Typesetter::set returns
// empty settings. The chain stops at the first failed call, as each later one needs the factory.
Font_collection::Font_collection() {
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory5),
                                   reinterpret_cast<IUnknown**>(factory.put()))) ||
        FAILED(factory->CreateFontSetBuilder(builder.put())) ||
        FAILED(factory->CreateInMemoryFontFileLoader(loader.put())) ||
        FAILED(factory->RegisterFontFileLoader(loader.get())))
        return;
    loader_registered = true;
    // A font that fails any step is skipped and gets no entry, so its key is unknown while the
    // others can still work.
    for (const Embedded_font& font : embedded_fonts()) {
        Com_ptr<IDWriteFontFile> file;
        Com_ptr<IDWriteFontFaceReference> reference;
        Com_ptr<IDWriteFontFace3> face;
        // DirectWrite copies the bytes.
        if (FAILED(loader->CreateInMemoryFontFileReference(factory.get(), font.data, UINT32(font.size),
                                                           nullptr, file.put())) ||
            FAILED(builder->AddFontFile(file.get())) ||
            FAILED(factory->CreateFontFaceReference_(file.get(), 0, DWRITE_FONT_SIMULATIONS_NONE,
                                                     reference.put())) ||
            FAILED(reference->CreateFontFace(face.put())))
            continue;
        DWRITE_FONT_METRICS1 m{};
        face->GetMetrics(&m);
        // With 1000 units per em, an ascent of 950 is kept as 950 × 12 / 1000 = 11.4; for size 24,
        // set() doubles it to 22.8.
        const float per_unit = metrics_size / float(m.designUnitsPerEm);
        entries.push_back(Font_entry{font.key, utf8_to_utf16(font.family), font.weight, font.oblique,
                                     float(m.ascent) * per_unit, float(m.descent) * per_unit,
                                     float(m.lineGap) * per_unit});
    }
    if (FAILED(builder->CreateFontSet(font_set.put())) ||
        FAILED(factory->CreateFontCollectionFromFontSet(font_set.get(), collection.put())))
        collection.reset();
}

Font_collection::~Font_collection() {
    // The factory is the shared one and can outlive this object, so the loader is unregistered
    // explicitly, while both pointers are still held.
    if (loader_registered)
        factory->UnregisterFontFileLoader(loader.get());
    collection.reset();
    font_set.reset();
    loader.reset();
    builder.reset();
    factory.reset();
}

/// Gathers the glyph runs of one layout. Lives on the stack of one call, so it counts no references.
class RunCollector final : public IDWriteTextRenderer {
public:
    std::vector<std::uint16_t> indices;
    std::vector<float> advances;
    std::vector<DWRITE_GLYPH_OFFSET> offsets;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // No snapping here, and below an identity transform and one pixel per DIP, so that positions
    // stay in layout units and are not rounded to device pixels.
    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* m) override {
        *m = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* ppd) override {
        *ppd = 1.0f;
        return S_OK;
    }
    // May be called several times for one layout; the runs are appended in call order. The run's
    // arrays are only lent for the call, so the values are copied. All three vectors grow
    // together, because set() indexes them with one counter; hence the zeros when advances or
    // offsets are null.
    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT, FLOAT, DWRITE_MEASURING_MODE,
                                           const DWRITE_GLYPH_RUN* run, const DWRITE_GLYPH_RUN_DESCRIPTION*,
                                           IUnknown*) override {
        for (UINT32 i = 0; i < run->glyphCount; ++i) {
            indices.push_back(run->glyphIndices[i]);
            advances.push_back(run->glyphAdvances ? run->glyphAdvances[i] : 0.0f);
            offsets.push_back(run->glyphOffsets ? run->glyphOffsets[i] : DWRITE_GLYPH_OFFSET{0, 0});
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*,
                                            IUnknown*) override {
        // S_OK although nothing is recorded: a failure would make Draw fail and cost the glyphs as
        // well.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*,
                                                IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                               IUnknown*) override {
        return S_OK;
    }
};

Font_collection& font_collection() {
    // Built once, by whichever call comes first; a failed build is kept too and not tried again.
    static Font_collection fonts;
    return fonts;
}

/// Lays the text out and collects its glyph runs; false when there is nothing to lay out with.
bool lay_out(const std::string& text, const Font_entry& entry, double size, RunCollector& runs) {
    Font_collection& fonts = font_collection();
    const std::wstring wide = utf8_to_utf16(text);
    Com_ptr<IDWriteTextFormat> format;
    if (FAILED(fonts.factory->CreateTextFormat(
            entry.family.c_str(), fonts.collection.get(), DWRITE_FONT_WEIGHT(entry.weight),
            entry.oblique ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
            float(size), L"en-us", format.put())))
        return false;
    Com_ptr<IDWriteTextLayout> layout;
    if (FAILED(fonts.factory->CreateTextLayout(wide.c_str(), UINT32(wide.size()), format.get(), FLT_MAX,
                                               FLT_MAX, layout.put())))
        return false;
    Com_ptr<IDWriteTextLayout1> layout1;
    if (FAILED(
            layout->QueryInterface(__uuidof(IDWriteTextLayout1), reinterpret_cast<void**>(layout1.put()))) ||
        FAILED(layout1->Draw(nullptr, &runs, 0, 0))) {
        runs = RunCollector{}; // the metrics still count; the glyphs do not
    }
    return true;
}

} // namespace

Typesetter::Setting Typesetter::set(const std::string& text, const std::string& key, double size) {
    const Font_entry* entry = font_collection().find(key);
    if (!entry)
        return {};
    RunCollector runs;
    if (!lay_out(text, *entry, size, runs))
        return {};

    Setting setting;
    const double to_size = size / double(metrics_size);
    setting.ascent = double(entry->ascent) * to_size;
    setting.descent = double(entry->descent) * to_size;
    setting.line_gap = double(entry->line_gap) * to_size;
    double pen = 0;
    setting.glyphs.reserve(runs.indices.size());
    // Advances of 5, 6.5 and 4 place the glyphs at x = 0, 5 and 11.5 and leave 15.5 as the total.
    // DirectWrite counts ascender offsets upwards, while y is negative upwards, hence the minus
    // sign.
    for (std::size_t i = 0; i < runs.indices.size(); ++i) {
        setting.glyphs.push_back(Placed_glyph{runs.indices[i], pen, -double(runs.offsets[i].ascenderOffset)});
        pen += double(runs.advances[i]);
    }
    setting.advance = pen;
    return setting;
}

} // namespace moxa
