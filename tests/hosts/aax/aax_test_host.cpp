/*
 * Loads the AAX module and plays the host for it, from start-up through rendering to the editor
 * window. Module resolves the exports and hands out component records and creation procedures;
 * Instance and Gui_host use these to create their objects, so the Module must outlive both. An
 * Instance builds a context of pointers to its own storage, and packets the effect posts are kept
 * in _posted until a render copies them into that context. A Gui_host works on an Instance's
 * effect and so has to go before it. The accessors use the created objects without a null check,
 * so ok() comes first.
 */
#include "tests/hosts/aax/aax_test_host.h"
#include "tests/hosts/module_export.h"

#include <algorithm>
#include <cstring>

namespace aax_host {

using pelmot_host::export_of;

namespace {

// The text is copied into a std::string, so the module's pointer need not stay valid after the
// call.
void record_assertion(const char* text) {
    Module::assertions().emplace_back(text);
}
void ignore_trace(const char*) {}

// Has static storage because its address is given to the module at start-up, and the callbacks
// have to stay reachable while the module is loaded.
const AAX_Host_services host_services{record_assertion, ignore_trace};

} // namespace

// The list is created on first use and shared by every Module in the process. Nothing here clears
// it, so texts from an earlier Module remain.
std::vector<std::string>& Module::assertions() {
    static std::vector<std::string> texts;
    return texts;
}

// Each early return leaves _plugin null, which is what ok() tests, so a missing file, a missing
// export and a failed start all show as a Module that is not ok.
Module::Module() {
    _dll = LoadLibraryA(PELMOT_AAX_MODULE);
    if (!_dll)
        return;
    _startup = export_of<decltype(_startup)>(_dll, "ACFStartup");
    _register_plugin = export_of<decltype(_register_plugin)>(_dll, "ACFRegisterPlugin");
    _register_component = export_of<decltype(_register_component)>(_dll, "ACFRegisterComponent");
    _class_factory = export_of<decltype(_class_factory)>(_dll, "ACFGetClassFactory");
    _can_unload = export_of<decltype(_can_unload)>(_dll, "ACFCanUnloadNow");
    _sdk_version = export_of<decltype(_sdk_version)>(_dll, "ACFGetSDKVersion");
    _shutdown = export_of<decltype(_shutdown)>(_dll, "ACFShutdown");
    if (!_startup || !_register_plugin || !_register_component || !_class_factory || !_can_unload ||
        !_sdk_version || !_shutdown)
        return;
    std::uint64_t version = 0;
    // The order matters: the module is started with the host's services before anything else is
    // asked of it, and the || skips the version call when start-up fails.
    if (_startup(&host_services) != AAX_SUCCESS || _sdk_version(&version) != AAX_SUCCESS)
        return;
    // Resets the pointer in case the failed call wrote to it, since ok() looks at nothing else.
    if (_register_plugin(&_plugin) != AAX_SUCCESS)
        _plugin = nullptr;
}

// Shutdown runs while the code is still mapped; after FreeLibrary the stored function pointers and
// the records lead nowhere.
Module::~Module() {
    if (_shutdown)
        _shutdown();
    if (_dll)
        FreeLibrary(_dll);
}

// Gives null both when the export was not resolved and when the module refuses the index, so
// callers have one case to test.
const AAX_Component_record* Module::component(int index) const {
    const AAX_Component_record* c = nullptr;
    return _register_component && _register_component(0, index, &c) == AAX_SUCCESS ? c : nullptr;
}

// The result is untyped; the caller casts it to the function type that belongs to the id.
void* Module::procedure(std::int32_t id) const {
    void* p = nullptr;
    return _class_factory && _class_factory(0, id, &p) == AAX_SUCCESS ? p : nullptr;
}

// Tempo, meter, ticks and loop are constants here; only playing and sample vary, and tests or
// renders set them.
AAX_Result Transport::GetCurrentTempo(double* bpm) const {
    *bpm = 120.0;
    return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const {
    *numerator = 4;
    *denominator = 4;
    return AAX_SUCCESS;
}
AAX_Result Transport::IsTransportPlaying(bool* p) const {
    *p = playing;
    return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentTickPosition(std::int64_t* ticks) const {
    *ticks = 0;
    return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentLoopPosition(bool* active, std::int64_t* start, std::int64_t* end) const {
    *active = false;
    *start = 0;
    *end = 0;
    return AAX_SUCCESS;
}
// The renders advance sample after the process call, so during a render this is the position of
// the buffer's first sample.
AAX_Result Transport::GetCurrentNativeSampleLocation(std::int64_t* samples) const {
    *samples = sample;
    return AAX_SUCCESS;
}
AAX_Result Transport::GetCurrentTicksPerBeat(std::int64_t* ticks) const {
    *ticks = 960000;
    return AAX_SUCCESS;
}

Instance::Instance(Module& module, int component, float sample_rate)
    : _component(module.component(component)), _sample_rate(sample_rate), _channels(component == 0 ? 2 : 1) {
    auto create = reinterpret_cast<AAX_IEffectParameters* (*)()>(
        module.procedure(kAAX_ProcPtrID_Create_EffectParameters));
    if (!_component || !create)
        return;
    _effect = create();
    if (!_effect)
        return;
    // The instance passes itself as both controller and automation delegate, so the effect may
    // call back into it before Initialize returns. The result is kept for ok(), and the context is
    // built even when it is a failure.
    _init = _effect->Initialize(this, this);

    // The context: one pointer per field index, each field's storage as the description asks.
    std::int32_t slots = 0;
    // The size follows the highest index, not the number of fields: fields at indices 0 and 5 need
    // 6 slots.
    for (std::int32_t i = 0; i < _component->field_count; ++i)
        slots = std::max(slots, _component->fields[i].index + 1);
    // Room for every index the context type names, registered or not.
    _context.assign(std::max<std::size_t>(static_cast<std::size_t>(slots), 32), nullptr);
    // Two entries even for mono. The context keeps the address of these arrays, so they must not
    // be resized later; binding a buffer only overwrites their elements.
    _in_pointers.assign(2, nullptr);
    _out_pointers.assign(2, nullptr);
    for (std::int32_t i = 0; i < _component->field_count; ++i) {
        const AAX_Field_record& f = _component->fields[i];
        void*& slot = _context[static_cast<std::size_t>(f.index)];
        switch (f.kind) {
        case AAX_eField_AudioIn:
            slot = static_cast<void*>(_in_pointers.data());
            break;
        case AAX_eField_AudioOut:
            slot = static_cast<void*>(_out_pointers.data());
            break;
        case AAX_eField_AudioBufferLength:
            // The slot holds the address of _samples, so setting that member before a render is
            // enough to pass the length.
            slot = &_samples;
            break;
        case AAX_eField_MIDINode:
            if (f.type == AAX_eMIDINodeType_Transport) {
                // Transport has two bases, and AAX_IMIDINode is the second. The cast selects that
                // base before the address becomes a void pointer; without it the slot would hold
                // the address of the whole object.
                slot = static_cast<AAX_IMIDINode*>(&transport);
                break;
            }
            // A MIDI node of another type gets plain zeroed storage like any other field.
            [[fallthrough]];
        default: {
            // Sizes round up to whole 8-byte words, with at least one: 20 bytes give (20 + 7) / 8
            // = 3 words. Words rather than bytes keep the storage aligned for 64-bit members. When
            // _storage grows, its inner vectors are moved and keep their buffers, so slots already
            // set stay valid.
            auto& bytes = _storage.emplace_back((std::max<std::uint32_t>(f.size, 8) + 7) / 8, 0);
            slot = bytes.data();
            if (f.kind == AAX_eField_PrivateData)
                _effect->ResetFieldData(f.index, slot, f.size);
            break;
        }
        }
    }
}

// The effect was created inside the module, so it is given back through Release and not deleted
// here.
Instance::~Instance() {
    if (_effect) {
        _effect->Uninitialize();
        _effect->Release();
    }
}

void Instance::set(const char* id, double normalized) {
    _effect->SetParameterNormalizedValue(id, normalized);
}

double Instance::get(const char* id) const {
    // Starts outside the normalized range, so a call that fails without writing is visible as -1.
    double v = -1;
    _effect->GetParameterNormalizedValue(id, &v);
    return v;
}

std::string Instance::text(const char* id) const {
    char buffer[64] = {};
    _effect->GetParameterValueString(id, buffer, sizeof buffer);
    return buffer;
}

// A rate of zero or less is reported as an error, which lets a test see how the effect copes with
// a host that has no rate.
AAX_Result Instance::GetSampleRate(float* rate) const {
    *rate = _sample_rate;
    return _sample_rate > 0 ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result Instance::SetSignalLatency(std::int32_t samples) {
    _latency = samples;
    return AAX_SUCCESS;
}

// Copies the bytes and keeps one packet per field, so a second post before the next render
// replaces the first. The context changes only in _deliver.
AAX_Result Instance::PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) {
    auto& bytes = _posted[field];
    bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    return AAX_SUCCESS;
}

AAX_Result Instance::PostTouchRequest(AAX_CParamID id) {
    touched.emplace_back(id);
    return AAX_SUCCESS;
}

// The new value goes back into the effect before this call returns, so the effect is re-entered
// from within its own request.
AAX_Result Instance::PostSetValueRequest(AAX_CParamID id, double normalized) {
    set_requests.emplace_back(id);
    return _effect->SetParameterNormalizedValue(id, normalized);
}

AAX_Result Instance::PostReleaseRequest(AAX_CParamID id) {
    released.emplace_back(id);
    return AAX_SUCCESS;
}

// Packets stay in _posted after the copy, so each render writes the newest ones again. Fields
// outside the context or without a slot are skipped.
void Instance::_deliver() {
    for (const auto& [field, bytes] : _posted)
        if (field >= 0 && static_cast<std::size_t>(field) < _context.size() && _context[field])
            std::memcpy(_context[static_cast<std::size_t>(field)], bytes.data(), bytes.size());
}

// The input needs at least _channels channels, each as long as the first, and so does the output.
// The pointers lead into the caller's buffers and are good only for the render that follows.
void Instance::_bind(const Channels& in, Channels& out) {
    _samples = in.empty() ? 0 : static_cast<std::int32_t>(in[0].size());
    for (int c = 0; c < _channels; ++c) {
        _in_pointers[static_cast<std::size_t>(c)] =
            const_cast<float*>(in[static_cast<std::size_t>(c)].data());
        _out_pointers[static_cast<std::size_t>(c)] = out[static_cast<std::size_t>(c)].data();
    }
    _deliver();
}

// The first instance's render procedure handles the whole batch, so all instances must be of the
// same component. It gets an array of context pointers and its end: for three instances,
// batch.data() and batch.data() + 3.
std::vector<Channels> Instance::process_batch(const std::vector<Instance*>& instances,
                                              const std::vector<Channels>& inputs) {
    std::vector<Channels> outputs;
    std::vector<void*> batch;
    for (std::size_t i = 0; i < instances.size(); ++i)
        outputs.emplace_back(inputs[i].size(),
                             std::vector<float>(inputs[i].empty() ? 0 : inputs[i][0].size()));
    // The outputs all exist by now, so the sample pointers bound here stay put until the render.
    for (std::size_t i = 0; i < instances.size(); ++i) {
        instances[i]->_bind(inputs[i], outputs[i]);
        batch.push_back(static_cast<void*>(instances[i]->_context.data()));
    }
    if (!instances.empty())
        instances[0]->_component->process_proc(batch.data(),
                                               static_cast<const void*>(batch.data() + batch.size()));
    for (Instance* instance : instances)
        instance->transport.sample += instance->_samples;
    return outputs;
}

Channels Instance::process(const Channels& input) {
    return process_batch({this}, {input})[0];
}

// Input and output pointers name the same memory, so the render overwrites what it reads. The
// buffers come in by value, leaving the caller's copy untouched.
Channels Instance::process_in_place(Channels buffers) {
    _samples = buffers.empty() ? 0 : static_cast<std::int32_t>(buffers[0].size());
    for (int c = 0; c < _channels; ++c) {
        _in_pointers[static_cast<std::size_t>(c)] = buffers[static_cast<std::size_t>(c)].data();
        _out_pointers[static_cast<std::size_t>(c)] = buffers[static_cast<std::size_t>(c)].data();
    }
    _deliver();
    void* batch[] = {static_cast<void*>(_context.data())};
    _component->process_proc(batch, static_cast<const void*>(batch + 1));
    transport.sample += _samples;
    return buffers;
}

// Asks for the size first, then reserves a record with room for the chunk's header as well as its
// data. An empty vector means that either call failed.
std::vector<unsigned char> Instance::save() {
    std::uint32_t size = 0;
    if (_effect->GetChunkSize(aax_four_cc("moxa"), &size) != AAX_SUCCESS)
        return {};
    std::vector<unsigned char> record(AAX_chunk_record_size(size));
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fChunkID = aax_four_cc("moxa");
    if (_effect->GetChunk(aax_four_cc("moxa"), chunk) != AAX_SUCCESS)
        return {};
    return record;
}

AAX_Result Instance::restore(const std::vector<unsigned char>& record) {
    return _effect->SetChunk(aax_four_cc("moxa"), reinterpret_cast<const AAX_SPlugInChunk*>(record.data()));
}

bool Instance::compare(const std::vector<unsigned char>& record) {
    // Starts false, so a comparison that fails without writing counts as different.
    bool equal = false;
    _effect->CompareActiveChunk(reinterpret_cast<const AAX_SPlugInChunk*>(record.data()), &equal);
    return equal;
}

namespace {

LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

const wchar_t* parent_class() {
    // The static initializer registers the class once per process; later windows reuse the name,
    // as a second registration under it would fail.
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = parent_procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"aax_test_host_parent";
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        RegisterClassW(&wc);
        return L"aax_test_host_parent";
    }();
    return name;
}

} // namespace

Gui_host::Gui_host(Module& module, Instance& instance) : instance(instance) {
    auto create = reinterpret_cast<AAX_IEffectGUI* (*)()>(module.procedure(kAAX_ProcPtrID_Create_EffectGUI));
    if (!create)
        return;
    _parent = CreateWindowExW(0, parent_class(), L"AAX test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                              700, 560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    _gui = create();
    // A GUI that refuses to initialize is released at once without Uninitialize, and the null
    // pointer makes ok() false.
    if (_gui && _gui->Initialize(&instance.effect(), &instance) != AAX_SUCCESS) {
        _gui->Release();
        _gui = nullptr;
    }
}

// The GUI goes first: DestroyWindow also destroys child windows, so the reverse order would take
// the plug-in's window from under it.
Gui_host::~Gui_host() {
    if (_gui) {
        _gui->Uninitialize();
        _gui->Release();
    }
    if (_parent)
        DestroyWindow(_parent);
}

HWND Gui_host::child() const {
    return _parent ? GetWindow(_parent, GW_CHILD) : nullptr;
}

// The plug-in's window appears only once it has the container, so the drive is aimed afterwards,
// and again on each reopening because the window is a new one.
void Gui_host::open() {
    _gui->SetViewContainer(this);
    drive.target(child());
}

// The request is recorded even when refused, so a test can tell a refusal from a request that
// never came. The parent window itself is not resized.
AAX_Result Gui_host::SetViewSize(AAX_Point& size) {
    sizes_asked.push_back(size);
    return accept_resize ? AAX_SUCCESS : AAX_ERROR_INVALID_ARGUMENT;
}

// The three mouse handlers log a verb and the id, such as "down 0x00000001", in one list, which
// also keeps their order.
AAX_Result Gui_host::HandleParameterMouseDown(AAX_CParamID id, std::uint32_t) {
    mouse_calls.push_back(std::string("down ") + id);
    return AAX_SUCCESS;
}
AAX_Result Gui_host::HandleParameterMouseDrag(AAX_CParamID id, std::uint32_t) {
    mouse_calls.push_back(std::string("drag ") + id);
    return AAX_SUCCESS;
}
AAX_Result Gui_host::HandleParameterMouseUp(AAX_CParamID id, std::uint32_t) {
    mouse_calls.push_back(std::string("up ") + id);
    return AAX_SUCCESS;
}

} // namespace aax_host
