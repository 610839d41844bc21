#pragma once
// FluidSynth helpers shared by the synthesizer and the device output.

#include <cstdint>
#include <string>

#include "platform/sound/sound_libs.h"

namespace platform::sound {

void SendShortMessage(const FluidApi& fluid, fluid_synth_t* synth, std::uint32_t message);
// A synthesizer with the sound font loaded; nullptr when it does not load.
fluid_synth_t* NewFluidSynth(const FluidApi& fluid, const std::string& soundFont, int sampleRate, fluid_settings_t** settingsOut);

}  // namespace platform::sound
