/*
 * Turns packed short MIDI messages into FluidSynth calls and builds synthesizers with a sound font
 * loaded, for both the in-memory Synthesizer and the device output. Create gets the loaded library
 * table, NewFluidSynth makes the settings and the synthesizer, and FluidSynthesizer owns both,
 * freeing them in its destructor, while Render writes interleaved stereo frames.
 */
#include "platform/sound/sound.h"
#include "platform/sound/synth_internal.h"

namespace platform::sound {
namespace {

// Discards every library log message.
void QuietLog(int, const char*, void*) {}

class FluidSynthesizer : public Synthesizer {
public:
    FluidSynthesizer(const FluidApi& fluid, fluid_settings_t* settings, fluid_synth_t* synth)
        : fluid_(fluid), settings_(settings), synth_(synth) {}
    ~FluidSynthesizer() override {
        // The synthesizer goes before the settings it was built from.
        fluid_.delete_fluid_synth(synth_);
        fluid_.delete_fluid_settings(settings_);
    }
    void ShortMessage(std::uint32_t message) override { SendShortMessage(fluid_, synth_, message); }
    void Reset() override { fluid_.fluid_synth_system_reset(synth_); }
    void Render(std::int16_t* out, int frames) override {
        fluid_.fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2);
    }
    fluid_synth_t* synth() { return synth_; }

private:
    // A reference into the loader's table, which stays allocated for the program's life.
    const FluidApi& fluid_;
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
};

}  // namespace

void SendShortMessage(const FluidApi& fluid, fluid_synth_t* synth, std::uint32_t message) {
    // For example, 0x403C90 gives status 0x90 on channel 0, data1 0x3C (note 60) and data2 0x40
    // (velocity 64): a note on.
    const int status = static_cast<int>(message & 0xFF);
    const int channel = status & 0x0F;
    const int data1 = static_cast<int>((message >> 8) & 0x7F);
    const int data2 = static_cast<int>((message >> 16) & 0x7F);
    switch (status & 0xF0) {
    case 0x80: fluid.fluid_synth_noteoff(synth, channel, data1); break;
    case 0x90:
        // Velocity 0 is a note off by the MIDI rule.
        if (data2 == 0) fluid.fluid_synth_noteoff(synth, channel, data1);
        else fluid.fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xB0: fluid.fluid_synth_cc(synth, channel, data1, data2); break;
    case 0xC0: fluid.fluid_synth_program_change(synth, channel, data1); break;
    // Bend is 14 bits, data1 the low seven and data2 the high seven: data1 0 with data2 0x40 gives
    // 8192, the centre.
    case 0xE0: fluid.fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7)); break;
    default: break;  // other messages are not used
    }
}

fluid_synth_t* NewFluidSynth(const FluidApi& fluid, const std::string& soundFont, int sampleRate,
                             fluid_settings_t** settingsOut) {
    // A static local runs once per process, so the log handlers are set before the first
    // synthesizer is made, using the first table passed.
    static const bool quiet = [&fluid] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid.fluid_set_log_function(level, QuietLog, nullptr);
        return true;
    }();
    (void)quiet;
    // No sound font means no synthesizer, and no settings are made.
    if (soundFont.empty()) return nullptr;
    fluid_settings_t* settings = fluid.new_fluid_settings();
    if (!settings) return nullptr;
    fluid.fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid.fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = fluid.new_fluid_synth(settings);
    // A synthesizer that was made but could not load the font is freed together with its settings.
    if (!synth || fluid.fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        if (synth) fluid.delete_fluid_synth(synth);
        fluid.delete_fluid_settings(settings);
        return nullptr;
    }
    *settingsOut = settings;
    return synth;
}

std::unique_ptr<Synthesizer> Synthesizer::Create(const std::string& soundFont, int sampleRate) {
    const FluidApi* fluid = Fluid();
    if (!fluid) return nullptr;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = NewFluidSynth(*fluid, soundFont, sampleRate, &settings);
    if (!synth) return nullptr;
    return std::make_unique<FluidSynthesizer>(*fluid, settings, synth);
}

}  // namespace platform::sound
