/*
 * Tests sound output: the device output made under an SDL driver chosen through SDL_AUDIODRIVER,
 * the synthesizer, the recording sink and the wave mixer. WaveBytes builds a small wave file in
 * memory, and TempDir::Write stores it for the output to open by name. A library that fails to
 * load is mimicked with SetSoundLibraryFileForTests, and each such call is undone with nullptr so
 * that later cases load the installed library. Tests that need a General MIDI sound font skip when
 * FindSoundFont finds none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/mix.h"
#include "platform/sound/recording_sink.h"
#include "platform/sound/sound.h"
#include "tests/support/temp_dir.h"

namespace snd = platform::sound;

namespace {

// A mono 16-bit RIFF WAVE of the given samples at 8000 Hz.
std::string WaveBytes(const std::vector<std::int16_t>& samples) {
    // Appends the low n bytes of v, least significant first; v = 16000 and n = 4 give 0x80 0x3E
    // 0x00 0x00.
    auto le = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The data chunk's size in bytes, two for each mono 16-bit sample: 80 samples give 160.
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string s = "RIFF";
    // The RIFF size counts all after its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and
    // 8 for the data chunk's header make 36, then the samples.
    le(s, 36 + data, 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);  // PCM
    le(s, 1, 2);  // mono
    le(s, 8000, 4);
    // Byte rate is 8000 samples a second times 2 bytes; the next two fields are the block align of
    // 2 bytes and 16 bits per sample.
    le(s, 16000, 4);
    le(s, 2, 2);
    le(s, 16, 2);
    s += "data";
    le(s, data, 4);
    // The cast keeps a negative sample's two's-complement bits, so -1 is written as 0xFF 0xFF.
    for (auto v : samples) le(s, static_cast<std::uint16_t>(v), 2);
    return s;
}

// Each device test gets a fresh output with the SDL driver it names.
class DeviceOutput : public testing::Test {
protected:
    DeviceOutput() {
        // An optional tells a driver variable that was unset from one set to empty, so the
        // destructor can restore either.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) oldDriver_ = old;
    }
    ~DeviceOutput() override {
        if (oldDriver_) setenv("SDL_AUDIODRIVER", oldDriver_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    std::unique_ptr<snd::Output> Make(const char* driver) {
        // The variable is set before MakeDeviceOutput, so the new output is made under this
        // driver.
        setenv("SDL_AUDIODRIVER", driver, 1);
        return snd::MakeDeviceOutput();
    }
    TempDir dir_;
    std::optional<std::string> oldDriver_;
};

}  // namespace

TEST_F(DeviceOutput, WithoutAnAudioDeviceOrLibraryEverythingIsSilentAndNothingFails) {
    struct Case {
        const char* name;
        const char* driver;
        std::optional<snd::SoundLibrary> unloadable;  // asked for under a file name that is not there
        int notMidiAnswer;  // without the synthesizer's library a file cannot be judged
    };
    const Case cases[] = {
        {"no audio device", "kestrune-no-such-driver", std::nullopt, snd::kMediaBadFile},
        {"no audio library", "dummy", snd::SoundLibrary::kSdl, snd::kMediaBadFile},
        {"no synthesizer library", "dummy", snd::SoundLibrary::kFluid, snd::kMediaNoDevice},
    };
    TempDir::Write("notmidi.mid", "plain text");
    TempDir::Write("tone.wav", WaveBytes(std::vector<std::int16_t>(80, 1000)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A library file name built from the case's name, so the stderr line expected below is
        // matched to this case.
        const std::string missingFile = std::string("libkestrune-") + c.name + ".so.0";
        if (c.unloadable) snd::SetSoundLibraryFileForTests(*c.unloadable, missingFile.c_str());
        // Stderr is captured so that the lines written about a library that did not load can be
        // counted.
        testing::internal::CaptureStderr();
        auto out = Make(c.driver);
        EXPECT_EQ(out->MidiOutDeviceCount(), 0);
        EXPECT_FALSE(out->OpenMidiOut());
        // Sent with no MIDI out open; it must not fail.
        out->ShortMessage(0x7F3C90);
        out->ResetMidiOut();
        out->CloseMidiOut();
        EXPECT_EQ(out->OpenMidiFile("missing.mid"), snd::kMediaFileNotFound);
        EXPECT_EQ(out->OpenMidiFile("notmidi.mid"), c.notMidiAnswer);
        EXPECT_NE(out->PlayMidiFile(nullptr), snd::kMediaOk);
        out->CloseMidiFile();
        // Silent, a wave returns at once; waves still play without the synthesizer.
        EXPECT_TRUE(out->PlayWave("tone.wav", snd::WaveMode::kSync));
        EXPECT_TRUE(out->PlayWave("tone.wav", snd::WaveMode::kLoop));
        EXPECT_FALSE(out->PlayWave("missing.wav", snd::WaveMode::kAsync));
        out->StopWave();
        out->DeliverNotices();
        // The output is destroyed before stderr is read, so anything written while it closes is
        // counted too.
        out.reset();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.unloadable) {
            // Restores the real library file name for the next cases and tests.
            snd::SetSoundLibraryFileForTests(*c.unloadable, nullptr);
            // One line names the library and why it did not load.
            EXPECT_NE(said.find(missingFile + " cannot be loaded: "), std::string::npos) << said;
            // Exactly one line for the whole case, however many calls met the missing library.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}

TEST_F(DeviceOutput, OnTheDummyDriverWavesPlayLoopAndStop) {
    auto out = Make("dummy");
    TempDir::Write("tone.wav", WaveBytes(std::vector<std::int16_t>(80, 1000)));  // 10 ms
    // Its header says RIFF and WAVE but no fmt chunk follows, so the wave must be refused.
    TempDir::Write("broken.wav", "RIFF....WAVEjunk");
    EXPECT_TRUE(out->PlayWave("tone.wav", snd::WaveMode::kSync));
    EXPECT_TRUE(out->PlayWave("tone.wav", snd::WaveMode::kLoop));
    out->StopWave();
    EXPECT_TRUE(out->PlayWave("tone.wav", snd::WaveMode::kAsync));
    EXPECT_FALSE(out->PlayWave("broken.wav", snd::WaveMode::kAsync));
    EXPECT_FALSE(out->PlayWave("missing.wav", snd::WaveMode::kLoop));
    out->StopWave();
}

TEST_F(DeviceOutput, OnTheDummyDriverAMidiFileOpensPlaysAndCloses) {
    if (snd::FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font under /usr/share/sounds/sf2";
    auto out = Make("dummy");
    // With a sound font found, the dummy driver offers the synthesizer as one MIDI out device.
    ASSERT_EQ(out->MidiOutDeviceCount(), 1);
    EXPECT_TRUE(out->OpenMidiOut());
    // One track: note on, a quarter note later note off, end of track.
    const char track[] = "\x00\x90\x3C\x64\x60\x80\x3C\x40\x00\xFF\x2F\x00";
    // Header of 14 bytes plus "MTrk" and a track length of 12 make 22 bytes; the length is given
    // because the literal holds zero bytes. The division 0x0060 is 96 ticks a quarter note, so the
    // track's delta of 0x60 is one quarter.
    std::string file("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0C", 22);
    // sizeof counts the literal's closing zero; dropping it leaves the 12 bytes the MTrk length
    // names.
    file.append(track, sizeof track - 1);
    TempDir::Write("theme.mid", file);
    ASSERT_EQ(out->OpenMidiFile("theme.mid"), snd::kMediaOk);
    EXPECT_EQ(out->MidiFilePort(), snd::SequencerPort::kMapper);
    EXPECT_EQ(out->PlayMidiFile([] {}), snd::kMediaOk);
    out->DeliverNotices();
    out->CloseMidiFile();
    EXPECT_EQ(out->PlayMidiFile(nullptr), snd::kMediaNoDevice);  // closed: nothing to play
}

TEST(Synthesizer, ANoteRendersSoundWhereThereWasSilence) {
    const std::string font = snd::FindSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font under /usr/share/sounds/sf2";
    auto synth = snd::Synthesizer::Create(font, 22050);
    ASSERT_TRUE(synth);
    // Two samples for each of the 4410 frames rendered below; at 22050 Hz these frames last 0.2 s.
    std::vector<std::int16_t> buffer(2 * 4410);
    auto loudest = [&] {
        int peak = 0;
        for (auto s : buffer) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    };
    synth->Render(buffer.data(), 4410);
    EXPECT_LE(loudest(), 2);  // tolerance: the 16-bit output is dithered
    synth->ShortMessage(0x0000C0);            // program 0 on channel 0
    synth->ShortMessage(0x7F07B0);            // volume 127
    synth->ShortMessage(0x7F3C90);            // note 60 on, velocity 127
    synth->Render(buffer.data(), 4410);
    EXPECT_GT(loudest(), 100);
}

TEST(Synthesizer, AMissingSoundFontOrLibraryGivesNone) {
    // A path that does not exist and an empty path both give no synthesizer.
    EXPECT_FALSE(snd::Synthesizer::Create("/nonexistent/font.sf2", 22050));
    EXPECT_FALSE(snd::Synthesizer::Create("", 22050));
    const std::string font = snd::FindSoundFont();
    if (font.empty()) return;
    snd::SetSoundLibraryFileForTests(snd::SoundLibrary::kFluid, "libkestrune-no-synthesizer.so.3");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(snd::Synthesizer::Create(font, 22050));
    // The captured text is dropped; capturing keeps the load failure off the test's output.
    testing::internal::GetCapturedStderr();
    snd::SetSoundLibraryFileForTests(snd::SoundLibrary::kFluid, nullptr);
    EXPECT_TRUE(snd::Synthesizer::Create(font, 22050));  // the installed library again
}

TEST(RecordingSink, RecordsEveryCallInOrderAndAnswersAsScripted) {
    snd::RecordingSink sink;
    // The sink answers from these fields, not from any file.
    sink.openFileError = snd::kMediaOk;
    sink.playFileError = snd::kMediaPlayFailed;
    sink.waveExists = false;
    EXPECT_TRUE(sink.OpenMidiOut());
    sink.ShortMessage(0x123456);
    EXPECT_EQ(sink.OpenMidiFile("a.mid"), snd::kMediaOk);
    EXPECT_EQ(sink.PlayMidiFile([] {}), snd::kMediaPlayFailed);
    // A failed play does not mark the file done.
    EXPECT_FALSE(sink.fileDone);
    EXPECT_FALSE(sink.PlayWave("s.wav", snd::WaveMode::kLoop));
    sink.StopWave();
    sink.ResetMidiOut();
    sink.CloseMidiOut();
    using C = snd::SoundCall;
    const std::vector<C> expected = {
        C(C::kOpenMidiOut), C(C::kShortMessage, 0x123456), C(C::kOpenMidiFile, 0, "a.mid"), C(C::kPlayMidiFile),
        C(C::kPlayWave, 0, "s.wav", snd::WaveMode::kLoop), C(C::kStopWave), C(C::kResetMidiOut), C(C::kCloseMidiOut),
    };
    EXPECT_EQ(sink.calls, expected);
    // Messages() keeps only the short messages' values, in order.
    EXPECT_EQ(sink.Messages(), std::vector<std::uint32_t>{0x123456});
}

TEST(MixWave, AddsWithSaturationStopsAtTheEndOrLoops) {
    const std::vector<std::int16_t> wave = {1000, -1000, 32700};
    struct Case {
        const char* name;
        bool loops;
        std::size_t start;
        std::vector<std::int16_t> expected;
        std::size_t end;
    };
    // "once": 100 + 1000 = 1100, 100 - 1000 = -900, 100 + 32700 saturates to 32767, then the wave
    // ends and the last two stay 100 with pos 3. "looping" wraps to the start after three samples,
    // adding 1000 and -1000, and ends at pos 2. A start equal to the wave's size plays nothing
    // unless looping, which wraps to 0 first.
    const Case cases[] = {
        {"once", false, 0, {1100, -900, 32767, 100, 100}, 3},
        {"looping", true, 0, {1100, -900, 32767, 1100, -900}, 2},
        {"already played", false, 3, {100, 100, 100, 100, 100}, 3},
        {"loop from the end", true, 3, {1100, -900, 32767, 1100, -900}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> out(5, 100);
        std::size_t pos = c.start;
        snd::MixWave(out.data(), 5, wave, pos, c.loops);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(pos, c.end);
    }
    std::vector<std::int16_t> out = {-32000};
    std::size_t pos = 0;
    // -32000 + -1000 = -33000, which saturates to -32768.
    snd::MixWave(out.data(), 1, {-1000}, pos, false);
    EXPECT_EQ(out[0], -32768);
    snd::MixWave(out.data(), 1, {}, pos, true);  // an empty wave adds nothing, even looping
    EXPECT_EQ(out[0], -32768);
}
