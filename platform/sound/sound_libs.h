#pragma once
// The audio and synthesizer libraries are opened on first use, not linked: a
// program that never plays a sound does not pay for loading the audio stack.
// A library that does not load leaves its table null, and the layer silent.
#include <SDL.h>
#include <fluidsynth.h>

#include "platform/sound/sound.h"

namespace platform::sound {

#define KESTRUNE_SDL_FUNCTIONS(X)                                                                             \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice)                  \
    X(SDL_PauseAudioDevice) X(SDL_LockAudioDevice) X(SDL_UnlockAudioDevice) X(SDL_GetTicks64) X(SDL_Delay)    \
    X(SDL_RWFromFile) X(SDL_LoadWAV_RW) X(SDL_FreeWAV) X(SDL_BuildAudioCVT) X(SDL_ConvertAudio)

#define KESTRUNE_FLUID_FUNCTIONS(X)                                                                           \
    X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)         \
    X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_system_reset)                \
    X(fluid_synth_all_notes_off) X(fluid_synth_write_s16) X(fluid_synth_noteon) X(fluid_synth_noteoff)        \
    X(fluid_synth_cc) X(fluid_synth_program_change) X(fluid_synth_pitch_bend) X(fluid_is_midifile)            \
    X(new_fluid_player) X(delete_fluid_player) X(fluid_player_add) X(fluid_player_play) X(fluid_player_stop)  \
    X(fluid_player_get_status)

// Members carry the functions' own names and types, from the headers.
#define KESTRUNE_SOUND_MEMBER(name) decltype(&::name) name = nullptr;
struct SdlApi {
    KESTRUNE_SDL_FUNCTIONS(KESTRUNE_SOUND_MEMBER)
};
struct FluidApi {
    KESTRUNE_FLUID_FUNCTIONS(KESTRUNE_SOUND_MEMBER)
};
#undef KESTRUNE_SOUND_MEMBER

// The loaded tables, loading on the first call; nullptr when the library or
// one of its functions is missing, which is said once on stderr.
const SdlApi* Sdl();
const FluidApi* Fluid();

}  // namespace platform::sound
