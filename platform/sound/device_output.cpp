/*
 * Plays MIDI notes, MIDI files and wave files through one SDL audio device that is opened only
 * when first needed, with a FluidSynth synthesizer rendering into the same audio callback. Start
 * opens the device once and makes the synthesizer; the MIDI and wave methods either call it or act
 * only when what it made is set. On the audio thread Fill renders the synthesizer and then mixes
 * the current wave, so the wave fields and the file player change only under the device lock.
 * CurrentOutput keeps one output in a static slot and delivers the MIDI-file end notice on each
 * call, so the done callback runs on the caller's thread.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/sound/mix.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_libs.h"
#include "platform/sound/synth_internal.h"

namespace platform::sound {
namespace {

// One rate for the device, the synthesizer and wave conversion: 44100 stereo frames a second,
// which is 88200 int16 samples a second.
constexpr int kRate = 44100;

// Opening the file is the whole test; it lets callers tell a missing file from one that is present
// but bad.
bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

class DeviceOutput : public Output {
public:
    // The file player goes first, while the device it locks still exists; closing the device stops
    // the callback before the synthesizer it renders is freed, and the audio subsystem is quit
    // only if Start had started it.
    ~DeviceOutput() override {
        CloseMidiFile();
        if (device_) sdl_->SDL_CloseAudioDevice(device_);
        if (synth_) fluid_->delete_fluid_synth(synth_);
        if (settings_) fluid_->delete_fluid_settings(settings_);
        if (sdlStarted_) sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Calling this runs Start, so the first query opens the device; it counts one only when a
    // sound font also loaded into a synthesizer.
    int MidiOutDeviceCount() override { return Start() && synth_ ? 1 : 0; }
    bool OpenMidiOut() override { return MidiOutDeviceCount() > 0; }
    void ShortMessage(std::uint32_t message) override {
        if (synth_) SendShortMessage(*fluid_, synth_, message);
    }
    void ResetMidiOut() override {
        if (synth_) fluid_->fluid_synth_system_reset(synth_);
    }
    void CloseMidiOut() override {}  // the synthesizer stays for the audio output

    int OpenMidiFile(const std::string& path) override {
        CloseMidiFile();
        // The checks run from the file outward: a missing file reports not found even with no
        // audio library, and a non-MIDI file reports bad file even when no device opens.
        if (!Readable(path)) return kMediaFileNotFound;
        // Without the synthesizer's library the file cannot be judged, nor played.
        const FluidApi* fluid = Fluid();
        if (!fluid) return kMediaNoDevice;
        if (!fluid->fluid_is_midifile(path.c_str())) return kMediaBadFile;
        if (!Start() || !synth_) return kMediaNoDevice;
        fluid_player_t* player = fluid_->new_fluid_player(synth_);
        if (!player) return kMediaNoDevice;
        if (fluid_->fluid_player_add(player, path.c_str()) != FLUID_OK) {
            fluid_->delete_fluid_player(player);
            return kMediaBadFile;
        }
        // Kept only once the file was accepted; any earlier file was closed on entry, so a failure
        // leaves no player.
        player_ = player;
        return kMediaOk;
    }
    // Files always play through the one synthesizer.
    SequencerPort MidiFilePort() override { return player_ ? SequencerPort::kMapper : SequencerPort::kQueryFailed; }
    int PlayMidiFile(std::function<void()> done) override {
        if (!player_) return kMediaNoDevice;
        if (fluid_->fluid_player_play(player_) != FLUID_OK) return kMediaPlayFailed;
        // Stored only after play started; DeliverNotices calls it once the player reports it is
        // done.
        done_ = std::move(done);
        return kMediaOk;
    }
    void CloseMidiFile() override {
        // Cleared first so a closed file never delivers its notice later.
        done_ = nullptr;
        if (!player_) return;
        fluid_->fluid_player_stop(player_);
        // The audio thread drives the player; it must not run while the player goes.
        sdl_->SDL_LockAudioDevice(device_);
        fluid_->delete_fluid_player(player_);
        player_ = nullptr;
        // Channel -1 means every channel, so notes the player had started do not keep sounding.
        fluid_->fluid_synth_all_notes_off(synth_, -1);
        sdl_->SDL_UnlockAudioDevice(device_);
    }

    bool PlayWave(const std::string& path, WaveMode mode) override {
        StopWave();
        // With no device, a readable file still counts as played, silently, as the interface
        // promises.
        if (!Start()) return Readable(path);
        std::vector<std::int16_t> samples;
        if (!LoadWave(path, samples)) return false;
        sdl_->SDL_LockAudioDevice(device_);
        // Fill reads these on the audio thread, hence the lock around the swap.
        wave_ = std::move(samples);
        wavePos_ = 0;
        waveLoops_ = mode == WaveMode::kLoop;
        sdl_->SDL_UnlockAudioDevice(device_);
        if (mode == WaveMode::kSync) {
            // A stalled device must not hold the program longer than the wave and a margin.
            const Uint64 deadline = sdl_->SDL_GetTicks64() + wave_.size() * 1000 / (2 * kRate) + 2000;
            while (sdl_->SDL_GetTicks64() < deadline) {
                sdl_->SDL_LockAudioDevice(device_);
                // Fill advances wavePos_; it is read under the lock, then the wait polls every 10
                // ms.
                const bool playing = wavePos_ < wave_.size();
                sdl_->SDL_UnlockAudioDevice(device_);
                if (!playing) break;
                sdl_->SDL_Delay(10);
            }
        }
        return true;
    }
    void StopWave() override {
        // No device means no callback and nothing loaded, so there is nothing to clear.
        if (!device_) return;
        sdl_->SDL_LockAudioDevice(device_);
        wave_.clear();
        wavePos_ = 0;
        waveLoops_ = false;
        sdl_->SDL_UnlockAudioDevice(device_);
    }

    void DeliverNotices() override {
        // The status is polled here, from the caller's thread, rather than from the audio thread,
        // so done never runs inside the callback.
        if (player_ && done_ && fluid_->fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
            // Moved out before the call, so done may open or close another file, which resets
            // done_, without being called twice.
            auto done = std::move(done_);
            done_ = nullptr;
            done();
        }
    }

private:
    // Opens the audio device once; false (silent) when there is none, or no
    // audio library. Without the synthesizer's library waves still play.
    bool Start() {
        // A failed start is not tried again; later calls give its result.
        if (tried_) return device_ != 0;
        tried_ = true;
        sdl_ = Sdl();
        if (!sdl_ || sdl_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        sdlStarted_ = true;
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &DeviceOutput::Callback;
        want.userdata = this;
        // SDL opens the device paused; with no allowed changes it converts to the wanted format
        // itself, so Fill may always assume 16-bit stereo.
        device_ = sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
        if (!device_) return false;
        fluid_ = Fluid();
        // The synthesizer is made while the device is still paused, so the callback never sees
        // synth_ change under it.
        if (fluid_) synth_ = NewFluidSynth(*fluid_, FindSoundFont(), kRate, &settings_);
        sdl_->SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    bool LoadWave(const std::string& path, std::vector<std::int16_t>& out) {
        SDL_AudioSpec spec{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        // The freesrc argument 1 makes SDL close the file stream whether loading succeeds or
        // fails.
        if (!Readable(path) || !sdl_->SDL_LoadWAV_RW(sdl_->SDL_RWFromFile(path.c_str(), "rb"), 1, &spec, &buf, &len)) return false;
        SDL_AudioCVT cvt{};
        bool ok = sdl_->SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, kRate) >= 0;
        if (ok) {
            // The conversion works in place in a buffer len * len_mult bytes long; the max keeps
            // the buffer at least as long as the source.
            std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
            std::copy(buf, buf + len, work.begin());
            cvt.buf = work.data();
            cvt.len = static_cast<int>(len);
            ok = cvt.needed == 0 || sdl_->SDL_ConvertAudio(&cvt) == 0;
            // With no conversion needed, the loaded bytes are used as they are, for example a file
            // already 16-bit stereo at 44100.
            const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : len;
            if (ok) {
                // An odd trailing byte is dropped by the division.
                out.resize(bytes / sizeof(std::int16_t));
                std::copy_n(work.data(), out.size() * sizeof(std::int16_t), reinterpret_cast<Uint8*>(out.data()));
            }
        }
        sdl_->SDL_FreeWAV(buf);
        return ok;
    }

    // SDL calls a plain function; userdata carries the output set in Start.
    static void Callback(void* self, Uint8* stream, int len) { static_cast<DeviceOutput*>(self)->Fill(stream, len); }

    void Fill(Uint8* stream, int len) {
        auto* out = reinterpret_cast<std::int16_t*>(stream);
        // len is in bytes: a 1024-frame buffer is 4096 bytes, 2048 samples, and 1024 frames passed
        // to the synthesizer.
        const int count = len / static_cast<int>(sizeof(std::int16_t));
        // Zeroed first so the buffer is silence when there is no synthesizer, and the wave mixes
        // on top.
        std::fill_n(out, count, std::int16_t{0});
        // Left goes to the even samples and right to the odd ones (offsets 0 and 1, stride 2) of
        // the same buffer.
        if (synth_) fluid_->fluid_synth_write_s16(synth_, count / 2, out, 0, 2, out, 1, 2);
        MixWave(out, count, wave_, wavePos_, waveLoops_);
    }

    bool tried_ = false;
    // Set only when the audio subsystem started, so the destructor quits only what was started.
    bool sdlStarted_ = false;
    // Set by Start; null when the library did not load.
    const SdlApi* sdl_ = nullptr;
    const FluidApi* fluid_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    std::function<void()> done_;
    // Guarded by the device lock.
    std::vector<std::int16_t> wave_;
    std::size_t wavePos_ = 0;
    bool waveLoops_ = false;
};

std::unique_ptr<Output>& Slot() {
    static std::unique_ptr<Output> output;
    return output;
}

}  // namespace

std::unique_ptr<Output> MakeDeviceOutput() { return std::make_unique<DeviceOutput>(); }

Output& CurrentOutput() {
    auto& slot = Slot();
    // Each call delivers pending notices, so end-of-file callbacks arrive whenever the output is
    // asked for.
    if (!slot) slot = MakeDeviceOutput();
    slot->DeliverNotices();
    return *slot;
}

// The previous output is destroyed here; after a nullptr the next CurrentOutput makes a new device
// output.
void SetOutput(std::unique_ptr<Output> output) { Slot() = std::move(output); }

std::string FindSoundFont() {
    // A set, non-empty variable wins outright: if its file is unreadable the result is empty, not
    // a search of the fixed list.
    if (const char* env = std::getenv("KESTRUNE_SOUNDFONT"); env && *env) return Readable(env) ? env : "";
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3"})
        if (Readable(path)) return path;
    return "";
}

}  // namespace platform::sound
