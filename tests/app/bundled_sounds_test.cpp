// The sounds the program plays are bundled in data/, small, and open on the
// real output (SDL's dummy driver, FluidSynth with Debian's sound font): the
// siren and the welcome theme through the program's own calls, the alert's
// announcements by every name it builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sound.h"
#include "platform/sound/sound.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
namespace snd = platform::sound;

namespace {

// Resolves the data/ folder two levels above the fixtures path; weakly_canonical folds the two ..
// steps even where a trailing part does not exist.
fs::path DataDir() { return fs::weakly_canonical(fs::path(KESTRUNE_FIXTURES) / ".." / ".." / "data"); }

std::string Bytes(const fs::path& p) {
    // Reads the whole file as bytes. A file that cannot be opened gives an empty string, which the
    // size assertions in the tests then catch.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::uint32_t Le(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    // Reads n bytes at offset at as an unsigned little-endian number, taking the highest byte
    // first so each earlier byte is shifted in last: the bytes 0x11 0x2B give 0x2B11, which is
    // 11025. b.at throws if the range runs past the end.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// The names the alert announcement plays (net/alert.cpp): the heading, then
// "M%d point-R.wav" of the whole magnitude and "%dR.wav" of its tenth.
std::vector<std::string> AnnouncementNames() {
    // The result is one heading plus a whole-magnitude name and a tenth name for each digit 0 to
    // 9, 21 names in all.
    std::vector<std::string> names{"Earthquake alert-R.wav"};
    for (int d = 0; d <= 9; ++d) {
        names.push_back("M" + std::to_string(d) + " point-R.wav");
        names.push_back(std::to_string(d) + "R.wav");
    }
    return names;
}

// The device output, with what each call answered kept for the test.
class CheckedOutput : public snd::Output {
public:
    // Takes ownership of the device output and forwards every call to it unchanged. Only PlayWave
    // and OpenMidiFile also note what the device answered.
    explicit CheckedOutput(std::unique_ptr<snd::Output> device) : device_(std::move(device)) {}
    struct Wave {
        std::string path;
        bool played;
    };
    // Holds one entry per PlayWave call, in call order, with the path as given and whether the
    // device reported it playing.
    std::vector<Wave> waves;
    // Holds one entry per OpenMidiFile call: the path and the error code the device returned.
    std::vector<std::pair<std::string, int>> files;

    int MidiOutDeviceCount() override { return device_->MidiOutDeviceCount(); }
    bool OpenMidiOut() override { return device_->OpenMidiOut(); }
    void ShortMessage(std::uint32_t m) override { device_->ShortMessage(m); }
    void ResetMidiOut() override { device_->ResetMidiOut(); }
    void CloseMidiOut() override { device_->CloseMidiOut(); }
    int OpenMidiFile(const std::string& path) override {
        const int error = device_->OpenMidiFile(path);
        files.emplace_back(path, error);
        return error;
    }
    snd::SequencerPort MidiFilePort() override { return device_->MidiFilePort(); }
    int PlayMidiFile(std::function<void()> done) override { return device_->PlayMidiFile(std::move(done)); }
    void CloseMidiFile() override { device_->CloseMidiFile(); }
    bool PlayWave(const std::string& path, snd::WaveMode mode) override {
        const bool played = device_->PlayWave(path, mode);
        waves.push_back({path, played});
        return played;
    }
    void StopWave() override { device_->StopWave(); }

private:
    std::unique_ptr<snd::Output> device_;
};

class BundledSounds : public testing::Test {
protected:
    BundledSounds() {
        // The old driver setting is kept so the destructor can put it back, or unset the variable
        // if there was none.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) oldDriver_ = old;
        // This is set before MakeDeviceOutput below so that the device opens SDL audio on the
        // dummy driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The run folder is a copy of data/, as scripts/run.sh makes it.
        for (const auto& name : AnnouncementNames()) fs::copy_file(DataDir() / name, name);
        // The files are copied under bare names because the tests play them by bare relative path.
        // copy_file with no options throws if a target already exists.
        fs::copy_file(DataDir() / "SIREN.VOC", "SIREN.VOC");
        fs::copy_file(DataDir() / "QUORVEL.MID", "QUORVEL.MID");
        auto out = std::make_unique<CheckedOutput>(snd::MakeDeviceOutput());
        // The raw pointer is taken before ownership moves into SetOutput, and it stays valid until
        // SetOutput(nullptr) in the destructor.
        out_ = out.get();
        snd::SetOutput(std::move(out));
    }
    ~BundledSounds() override {
        // The MIDI file is closed while the checked output is still installed, before that output
        // is removed.
        CloseMidiFile();
        snd::SetOutput(nullptr);
        ResetSoundState();
        if (oldDriver_) setenv("SDL_AUDIODRIVER", oldDriver_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    TempDir dir_;
    std::optional<std::string> oldDriver_;
    CheckedOutput* out_ = nullptr;
};

// A RIFF WAVE of PCM, mono, at most 11025 samples a second, and short.
void ExpectSmallWave(const std::string& name, double maxSeconds) {
    const std::string b = Bytes(DataDir() / name);
    // 44 bytes is the canonical RIFF header with a plain fmt chunk and the data chunk header. The
    // fields below are read at their fixed offsets within it.
    ASSERT_GE(b.size(), 44u) << name;
    EXPECT_EQ(b.substr(0, 4), "RIFF") << name;
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ") << name;
    // Offset 20 holds the format tag, 1 for PCM, and offset 22 holds the channel count.
    EXPECT_EQ(Le(b, 20, 2), 1u) << name << ": PCM";
    EXPECT_EQ(Le(b, 22, 2), 1u) << name << ": mono";
    const std::uint32_t rate = Le(b, 24, 4), bytesPerSecond = Le(b, 28, 4);
    EXPECT_LE(rate, 11025u) << name;
    ASSERT_GT(bytesPerSecond, 0u) << name;
    // The length in seconds is the byte count after the header divided by the byte rate. At 11025
    // bytes a second, 3 seconds allows at most 33075 data bytes.
    EXPECT_LE(static_cast<double>(b.size() - 44) / bytesPerSecond, maxSeconds) << name;
}

TEST_F(BundledSounds, TheSirenLoopsFromTheBundledFile) {
    // The siren file is held to the same RIFF WAVE layout as the announcements.
    ExpectSmallWave("SIREN.VOC", 3);
    PlaySiren();
    // Exactly one PlayWave call is expected, and it comes from PlaySiren itself, not from the
    // test.
    ASSERT_EQ(out_->waves.size(), 1u);
    // Only the filename is compared, so the check holds whatever folder the path carries.
    EXPECT_EQ(fs::path(out_->waves[0].path).filename(), "SIREN.VOC");
    EXPECT_TRUE(out_->waves[0].played) << "decoded and playing";
    StopWaveSound();
}

TEST_F(BundledSounds, EveryAnnouncementTheAlertBuildsIsBundledAndDecodes) {
    for (const std::string& name : AnnouncementNames()) {
        ExpectSmallWave(name, 3);
        // Each name is played through the installed checked output, so every one must decode on
        // the dummy device.
        EXPECT_TRUE(snd::CurrentOutput().PlayWave(name, snd::WaveMode::kAsync)) << name;
    }
    StopWaveSound();
}

TEST_F(BundledSounds, TheWelcomeThemeIsAStandardMidiFileThatPlays) {
    const std::string b = Bytes(DataDir() / "QUORVEL.MID");
    // The first 14 bytes are the MThd header chunk: the tag, the length, and six bytes of format,
    // track count and division.
    ASSERT_GE(b.size(), 14u);
    EXPECT_EQ(b.substr(0, 4), "MThd");
    EXPECT_LT(b.size(), 4096u) << "a short tune";
    // The byte checks above still run where playback is skipped.
    if (snd::FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font under /usr/share/sounds/sf2";
    EXPECT_EQ(PlayMidiFile(nullptr, "QUORVEL.MID"), 0);
    ASSERT_EQ(out_->files.size(), 1u);
    EXPECT_EQ(fs::path(out_->files[0].first).filename(), "QUORVEL.MID");
    // Besides PlayMidiFile's own 0, the device's answer to the open, as recorded by the checked
    // output, must be kMediaOk.
    EXPECT_EQ(out_->files[0].second, snd::kMediaOk);
}

}  // namespace
