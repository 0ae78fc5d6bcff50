#pragma once
// A host controller and an effect on the delivery base, for tests of the adapter's portable parts.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/aax/source/aax_host_params.h"
#include "formats/aax/source/aax_monolithic_parameters.h"

namespace moxa::testing {

/// Renders the instances of a batch as the host's render callback does, which takes the batch's end as an
/// untyped pointer.
template <int N, std::size_t Count>
void render_batch(AAX_SInstrumentRenderInfo* (&batch)[Count]) {
    AAX_CMonolithicParameters::StaticRenderAudio<N>(batch, static_cast<const void*>(batch + Count));
}

/// Keeps the newest packet posted to each field, as a host delivers it.
class Fake_controller : public AAX_IController {
public:
    AAX_Result GetSampleRate(float* rate) const override {
        *rate = sample_rate;
        return sample_rate > 0 ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
    }
    AAX_Result SetSignalLatency(std::int32_t samples) override {
        latency = samples;
        return AAX_SUCCESS;
    }
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) override {
        auto& bytes = packets[field];
        bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
        ++posted;
        return AAX_SUCCESS;
    }
    std::int64_t state_number() const {
        std::int64_t n = 0;
        std::memcpy(&n, packets.at(24).data(), sizeof n);
        return n;
    }
    float sample_rate = 48000;
    std::int32_t latency = -1;
    int posted = 0;
    std::map<AAX_CFieldIndex, std::vector<unsigned char>> packets;
};

/// One value that reached the render.
struct Delivered {
    std::string identifier;
    double value;
};

/// The product's host parameters on the delivery base; the render records the values it is given.
class Test_effect : public AAX_CMonolithicParameters {
public:
    using AAX_CMonolithicParameters::ResetFieldData;

    void RenderAudio(AAX_SInstrumentRenderInfo*, std::int32_t channels, const TParamValPair* const* pairs,
                     std::int32_t count) override {
        renders.push_back({});
        last_channels = channels;
        for (std::int32_t i = 0; i < count; ++i) {
            double d = 0;
            bool b = false;
            std::int32_t n = 0;
            if (pairs[i]->value->GetValueAsDouble(&d))
                renders.back().push_back({pairs[i]->identifier, d});
            else if (pairs[i]->value->GetValueAsInt32(&n))
                renders.back().push_back({pairs[i]->identifier, static_cast<double>(n)});
            else if (pairs[i]->value->GetValueAsBool(&b))
                renders.back().push_back({pairs[i]->identifier, b ? 1.0 : 0.0});
            newest.store(renders.back().back().value);
        }
    }

    std::vector<std::vector<Delivered>> renders;
    std::int32_t last_channels = 0;
    /// [audio thread writes] The last value delivered, for tests that read it on another thread.
    std::atomic<double> newest{-1.0};
    /// Extra parameters beyond the product's, to fill more slots than it has.
    int extra_parameters = 0;

protected:
    AAX_Result EffectInit() override {
        add_host_parameters(*this);
        for (int i = 0; i < extra_parameters; ++i) {
            const std::string id = "extra" + std::to_string(i);
            auto* p = new AAX_CParameter<double>(id.c_str(), id.c_str(), 0.0,
                                                 AAX_CStateTaperDelegate<double>(0, 100),
                                                 AAX_CNumberDisplayDelegate<double, 1, 1>(), true);
            AddSynchronizedParameter(*p);
            mParameterManager.AddParameter(p);
        }
        return AAX_SUCCESS;
    }
};

/// One instance's context as a host lays it out, with its private data and state-number port.
struct Test_context {
    explicit Test_context(const AAX_CMonolithicParameters& effect) {
        info.mPrivateData = &private_data;
        info.mCurrentStateNum = &state_number;
        info.mNumSamples = &samples;
        effect.ResetFieldData(kField_PrivateData, &private_data, sizeof private_data);
    }
    /// Delivers the newest posted number, then renders this one instance.
    template <int N = 2>
    void render(const Fake_controller& controller) {
        if (controller.packets.count(24))
            state_number = controller.state_number();
        AAX_SInstrumentRenderInfo* batch[] = {&info};
        render_batch<N>(batch);
    }
    AAX_SInstrumentRenderInfo info{};
    AAX_SInstrumentPrivateData private_data{};
    std::int64_t state_number = -1;
    std::int32_t samples = 0;
};

} // namespace moxa::testing
