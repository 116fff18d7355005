#pragma once

// How a VST3 host hears the parameter edits that a plug-in makes off its own message thread: in
// the output parameter changes of its next processing call. JUCE's hosting passes those on to the
// plug-in's controller only, not to the host's listeners, so the tests make that call themselves.
#include "module/HostedComponent.h"

#include <memory>
#include <vector>

namespace hosted
{
// The SDK's interfaces have no virtual destructors; these objects are never deleted through them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

// Collects the parameters that a processing call reports, as a host's automation would.
class ReportedParameters final : public Steinberg::Vst::IParameterChanges
{
public:
    std::vector<Steinberg::Vst::ParamID> ids() const
    {
        std::vector<Steinberg::Vst::ParamID> result;
        for (const auto& queue : queues)
            result.push_back (queue->id);
        return result;
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32> (queues.size()); }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t> (index)].get() : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id)
            {
                index = static_cast<Steinberg::int32> (i);
                return queues[i].get();
            }
        index = getParameterCount();
        queues.push_back (std::make_unique<Queue> (id));
        return queues.back().get();
    }

    // Lives on the test's stack: no reference counting.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Queue final : public Steinberg::Vst::IParamValueQueue
    {
        explicit Queue (Steinberg::Vst::ParamID idIn) : id (idIn) {}

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32> (values.size()); }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return Steinberg::kResultFalse;
            sampleOffset = 0;
            value = values[static_cast<size_t> (index)];
            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
        {
            index = getPointCount();
            values.push_back (value);
            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID id;
        std::vector<Steinberg::Vst::ParamValue> values;
    };

    std::vector<std::unique_ptr<Queue>> queues;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// A processing call of no samples and no buses, which a VST3 host makes to exchange parameter
// changes without audio; returns the IDs of the parameters the plug-in reported as edited since
// its last processing call. The plug-in must be prepared.
inline std::vector<Steinberg::Vst::ParamID> flushParameterChanges (juce::AudioPluginInstance& plugin)
{
    auto* component = componentOf (plugin);
    if (component == nullptr)
        return {};

    void* result = nullptr;
    if (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, &result) != Steinberg::kResultOk)
        return {};
    const auto release = [] (Steinberg::Vst::IAudioProcessor* p) { p->release(); };
    const std::unique_ptr<Steinberg::Vst::IAudioProcessor, decltype (release)> processor (static_cast<Steinberg::Vst::IAudioProcessor*> (result), release);

    ReportedParameters reported;
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.outputParameterChanges = &reported;
    processor->process (data);
    return reported.ids();
}
} // namespace hosted
