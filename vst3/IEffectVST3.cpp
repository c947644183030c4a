#include "vst3/IEffectVST3.h"

namespace cindermill {

IEffectVST3::IEffectVST3(const IEffectConfig& config) : IEffectBase(config) {
    ConnectInputs(0, NumInputChannels(), true);
    ConnectOutputs(0, NumOutputChannels(), true);
    CreateBypassDelayLine();
    NameInputBus(0, "Main Input");
    NameOutputBus(0, "Output");
}

} // namespace cindermill
