// PNG and JPEG files: round trips, colour-type expansion, and the malformed
// corpus, each file refused with the fault it carries and never fatal.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "gfx_pixels.h"

using namespace platform::gfx;
using namespace gfxtest;

namespace {

// Exercises the PNG and JPEG readers and writers: exact PNG round trips, expansion of every PNG
// colour type to RGBA, a frame writer that compresses again only the changed pieces of rows, lossy
// JPEG round trips, and the faults reported for malformed files and for failed or short writes.
// Fixture files are read from under the KESTRUNE_FIXTURES directory, and tests that write hold a
// TempDir and use relative names. Loaders return an empty result and writers return false, and
// both fill the fault of an optional ImageError.
std::string Fixture(const std::string& name) { return std::string(KESTRUNE_FIXTURES) + "/" + name; }

// Builds four flat 8 x 8 blocks in 16 x 16. The index (y / 8) * 2 + x / 8 picks colour 0 at top
// left, 1 at top right, 2 at bottom left and 3 at bottom right, so pixel (12, 3) is colour 1.
std::unique_ptr<Surface> Quadrants() {
    auto s = Surface::Create(16, 16);
    const Color colours[4] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 220}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) s->row(y)[x] = colours[(y / 8) * 2 + x / 8].value();
    return s;
}

// JPEG is lossy: flat 8 x 8 blocks come back within a few levels (ringing next
// to saturated neighbours reaches 9 at quality 90), away from the borders where
// the default 2 x 2 chroma subsampling blends neighbours.
constexpr int kJpegTolerance = 12;
// True only away from the outer ring of each 8 x 8 block, for x or y of 1 to 6 and 9 to 14; JPEG
// checks are held to the tolerance only at these pixels.
bool Interior(int x, int y) { return x % 8 != 0 && x % 8 != 7 && y % 8 != 0 && y % 8 != 7; }

// A display's colour rule stands in: alpha from the colour, so a row or band
// out of place shows in every byte.
void TestRgba(const std::uint32_t* in, int width, RgbaPixel* out) {
    for (int x = 0; x < width; ++x) {
        const Color c = Color::FromValue(in[x]);
        out[x] = {c.red(), c.green(), c.blue(), static_cast<std::uint8_t>(c.red() ^ c.blue() ^ 0x5A)};
    }
}

// Converts the surface row by row into one row-major buffer, with row y starting at y * width; the
// size_t casts keep the index products out of int arithmetic.
std::vector<RgbaPixel> TestRgbaPixels(const Surface& s) {
    std::vector<RgbaPixel> out(static_cast<std::size_t>(s.width()) * s.height());
    for (int y = 0; y < s.height(); ++y) TestRgba(s.row(y), s.width(), &out[static_cast<std::size_t>(y) * s.width()]);
    return out;
}

// Passes when each of the three channels differs by at most tolerance; a tolerance of 0 demands
// equal channels.
bool Near(Color a, Color b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

TEST(GfxPng, SurfaceRoundTripIsExact) {
    TempDir dir;
    auto s = Surface::Create(5, 3);
    // Channels stay in range: red reaches at most 4 * 50 = 200, green 2 * 100 = 200, and blue 7 +
    // 8 = 15.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) s->row(y)[x] = Color(x * 50, y * 100, 7 + x * y).value();
    ASSERT_TRUE(SavePng(*s, "rgb.png"));
    auto back = LoadPng("rgb.png");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, 5);
    ASSERT_EQ(back->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            RgbaPixel p = back->at(x, y);
            EXPECT_EQ(Color(p.r, p.g, p.b), s->At(x, y));
            // A surface carries no alpha, so every pixel loaded back is fully opaque.
            EXPECT_EQ(p.a, 255);
        }
}

TEST(GfxPng, RgbaRoundTripKeepsAlpha) {
    TempDir dir;
    RgbaImage img{3, 1, {{255, 255, 0, 178}, {0, 0, 0, 0}, {1, 2, 3, 255}}};
    ASSERT_TRUE(SavePng(img, "rgba.png"));
    auto back = LoadPng("rgba.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, img.pixels);
    // Two by two needs four pixels but only one is given, and the writer refuses the mismatch as
    // CannotWrite.
    RgbaImage wrong{2, 2, {{}}};
    ImageError error;
    EXPECT_FALSE(SavePng(wrong, "wrong.png", &error));
    EXPECT_EQ(error.fault, ImageFault::CannotWrite);
}

TEST(GfxPng, PaletteGreyAndDeepFilesExpandToRgba) {
    auto pal = LoadPng(Fixture("gfx/palette_trns.png"));
    ASSERT_TRUE(pal);
    const RgbaPixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, clear{0, 0, 255, 0};
    EXPECT_EQ(pal->pixels, (std::vector<RgbaPixel>{red, green, clear, red, green, green, clear, red}));

    auto grey = LoadPng(Fixture("gfx/grey16.png"));  // 16-bit samples keep their high byte
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixels, (std::vector<RgbaPixel>{
                                {0, 0, 0, 255}, {255, 255, 255, 255}, {0x80, 0x80, 0x80, 255}, {0x12, 0x12, 0x12, 255}}));
}

// Every colour type at its bit depths, with transparency and interlacing, comes
// out as the same RGBA picture (files made by fixtures/gfx/make_colour_types.py).
TEST(GfxPng, EveryColourTypeAndDepthThroughTheSameTransforms) {
    const RgbaPixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
        black{0, 0, 0, 255}, grey{0x80, 0x80, 0x80, 255}, yellow{255, 255, 0, 255}, clear{0, 0, 255, 0};
    const std::vector<RgbaPixel> picture = {red, green, blue, white, black, grey, yellow, clear};
    std::vector<RgbaPixel> opaque = picture;
    opaque[7].a = 255;
    std::vector<RgbaPixel> keyed = opaque;  // tRNS keys pure blue
    keyed[2].a = 0;
    // Once made opaque the last pixel is pure blue as well, so the key clears it along with the
    // blue at index 2.
    keyed[7].a = 0;
    // Each value keeps its top min(depth, 8) bits and is scaled back to 0..255: at depth 2, 0xAA
    // becomes 2 and then 2 * 255 / 3 = 170, while at depth 1, 0x55 drops to 0; at depth 16 the
    // 8-bit values come back unchanged. The int keyed names the one grey that is transparent and
    // hides the vector of that name; -1 matches no grey.
    auto greys = [](int depth, bool alpha, int keyed) {
        const int values[8] = {0, 0x55, 0xAA, 0xFF, 0xFF, 0xAA, 0x55, 0};
        std::vector<RgbaPixel> out;
        for (int v : values) {
            const int levels = (1 << std::min(depth, 8)) - 1;
            const auto g = static_cast<std::uint8_t>((v >> (8 - std::min(depth, 8))) * 255 / levels);
            // With an alpha channel the alpha runs opposite to the grey, 255 - v, so grey 0x55 has
            // alpha 0xAA.
            const auto a = static_cast<std::uint8_t>(alpha ? 255 - v : (v == keyed ? 0 : 255));
            out.push_back({g, g, g, a});
        }
        return out;
    };
    const struct {
        const char* file;
        std::vector<RgbaPixel> want;
    } cases[] = {
        {"ct0_1.png", greys(1, false, -1)},   {"ct0_2.png", greys(2, false, -1)},
        {"ct0_4.png", greys(4, false, -1)},   {"ct0_8.png", greys(8, false, -1)},
        {"ct0_16.png", greys(16, false, -1)}, {"ct0_8_trns.png", greys(8, false, 0x55)},
        {"ct2_8.png", opaque},                {"ct2_16.png", opaque},
        {"ct2_8_trns.png", keyed},            {"ct2_8_i.png", opaque},
        {"ct3_4.png", picture},               {"ct3_8.png", picture},
        {"ct4_8.png", greys(8, true, -1)},    {"ct4_16.png", greys(16, true, -1)},
        {"ct6_8.png", picture},               {"ct6_16.png", picture},
        {"ct6_8_i.png", picture},
    };
    // Every file must load as the same 4 x 2 picture; an ASSERT stops at the first file that
    // fails, naming it with the loader's message.
    for (const auto& c : cases) {
        ImageError error;
        auto image = LoadPng(Fixture(std::string("gfx/") + c.file), &error);
        ASSERT_TRUE(image) << c.file << ": " << error.message;
        EXPECT_EQ(image->width, 4) << c.file;
        EXPECT_EQ(image->height, 2) << c.file;
        EXPECT_EQ(image->pixels, c.want) << c.file;
    }
}

// Frames written one after another from one surface that changes between
// them: each file holds that moment's pixels whole (decoded, and checked by
// pngcheck where it is installed), and only the pieces of 16 pixels of a row
// that changed are compressed again.
TEST(GfxPngFrames, EachFrameHoldsItsPixelsAndOnlyChangedPiecesAreCompressedAgain) {
    TempDir dir;
    // The external PNG checker is looked for through the shell. Without it the frames are still
    // decoded and compared, and the test is marked skipped only after every step has run.
    const bool pngcheck = std::system("command -v pngcheck >/dev/null 2>&1") == 0;
    std::unique_ptr<Surface> s;
    // Replaces the surface with a new one of the given size: noise restarted from the same seed
    // fills the left half of each row and black fills the right, so for widths 40 and 41 the noise
    // is the same 20 columns.
    const auto fresh = [&](int width, int height) {
        s = Surface::Create(width, height, kBlack);
        std::uint32_t seed = 99;  // noise on the left, flat black on the right
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x) s->row(y)[x] = (seed = seed * 1103515245u + 12345u) >> 8;
    };
    const auto set = [&](int x, int y, Color c) { s->row(y)[x] = c.value(); };
    // Each count is pieces per row times the rows that changed. The dot at x 15 and 16 straddles
    // the border between the first two pieces and costs 2. Putting the same pixels back costs 2
    // again. A new size compresses every piece, even where the 41-wide noise matches the frame
    // before it. Width 32 is exactly two pieces, so 2 rows give 4.
    const struct {
        const char* what;
        std::function<void()> change;
        int compressed;
    } steps[] = {
        {"the first frame (40 x 37: pieces of 16, 16 and 8 pixels)", [&] { fresh(40, 37); }, 3 * 37},
        {"unchanged", [] {}, 0},
        {"the last pixel of the first row", [&] { set(39, 0, Color{255, 255, 0}); }, 1},
        {"the first pixel of the last row", [&] { set(0, 36, kWhite); }, 1},
        {"a dot across the border of two pieces",
         [&] {
             set(15, 20, kWhite);
             set(16, 20, kWhite);
         },
         2},
        {"the same dot put out again",
         [&] {
             set(15, 20, kBlack);
             set(16, 20, kBlack);
         },
         2},
        {"unchanged again", [] {}, 0},
        {"a line down the short pieces", [&] { for (int y = 0; y < 37; ++y) set(39, y, Color{1, 2, 3}); }, 37},
        {"one column wider", [&] { fresh(41, 37); }, 3 * 37},
        {"as wide as two whole pieces", [&] { fresh(32, 2); }, 4},
        {"one row", [&] { fresh(41, 1); }, 3},
        {"a single pixel", [&] { fresh(1, 1); }, 1},
    };
    // Takes the colour rule and a piece width of 16 pixels; one writer serves every step, so each
    // frame is compared with the one written before it.
    RgbaPngFrames frames(TestRgba, 16);
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const std::string name = "frame" + std::to_string(++n) + ".png";
        ImageError error;
        ASSERT_TRUE(frames.Save(*s, name, &error)) << error.message;
        // The count is for the latest Save only, not a running total, as the unchanged steps
        // expect 0.
        EXPECT_EQ(frames.piecesCompressed(), step.compressed);
        const auto back = LoadPng(name);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, s->width());
        EXPECT_EQ(back->height, s->height());
        // The decoded pixels must equal the surface passed through the same colour rule, so a
        // piece kept from an earlier frame but placed wrongly shows up.
        EXPECT_EQ(back->pixels, TestRgbaPixels(*s));
        if (pngcheck) {
            EXPECT_EQ(std::system(("pngcheck -q " + name + " >/dev/null").c_str()), 0);
        }
        // Kept pieces are what a writer that kept nothing makes of them.
        RgbaPngFrames whole(TestRgba, 16);
        ASSERT_TRUE(whole.Save(*s, "whole.png"));
        // A new writer has no earlier frame and compresses every piece; the two files must match
        // byte for byte, so kept pieces cannot differ from freshly compressed ones.
        EXPECT_EQ(std::system(("cmp -s whole.png " + name).c_str()), 0);
    }
    // Skipping after the loop keeps all other checks and still reports that the checker did not
    // run.
    if (!pngcheck) GTEST_SKIP() << "pngcheck is not installed: the frames were decoded but not checked by it";
}

TEST(GfxJpeg, RoundTripWithinTheLossyTolerance) {
    TempDir dir;
    auto s = Quadrants();
    ASSERT_TRUE(SaveJpeg(*s, "q.jpg", 90));
    auto back = LoadJpeg("q.jpg");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size(), s->size());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (Interior(x, y)) {
                EXPECT_TRUE(Near(back->At(x, y), s->At(x, y), kJpegTolerance)) << x << "," << y;
            }
}

// A part saved in place makes the same file as that part copied out first,
// also where it reaches beyond the image (black there).
TEST(GfxJpeg, PartOfAnImageSavesAsItsCopy) {
    TempDir dir;
    auto big = Surface::Create(40, 30, Color{20, 40, 60});
    DrawContext dc(*big);
    dc.FillRect({5, 3, 25, 20}, Brush::Solid(Color{200, 10, 90}));
    dc.FillRect({18, 9, 37, 28}, Brush::Solid(Color{10, 220, 30}));
    // The three areas lie inside the image, reach past it on all four sides, and run 40 rows past
    // its bottom. The copy is built at the area's size and filled by Blit from the area's top-left
    // corner, leaving black wherever the area leaves the image.
    for (const Rect area : {Rect{3, 2, 36, 27}, Rect{-4, -3, 44, 33}, Rect{0, 20, 40, 70}}) {
        // The tops 2, -3 and 20 differ, which is enough to tell the areas apart in a failure.
        SCOPED_TRACE(area.top);
        auto copy = Surface::Create(area.width(), area.height());
        DrawContext(*copy).Blit(copy->bounds(), *big, {area.left, area.top}, RasterOp::Copy);
        ASSERT_TRUE(SaveJpeg(*copy, "copy.jpg"));
        ASSERT_TRUE(SaveJpeg(*big, area, "part.jpg"));
        EXPECT_EQ(TempDir::Read("part.jpg"), TempDir::Read("copy.jpg"));
    }
    ImageError error;
    // A zero-width area is refused as CannotWrite, and no file appears.
    EXPECT_FALSE(SaveJpeg(*big, Rect{30, 0, 30, 10}, "none.jpg", 75, &error));
    EXPECT_EQ(error.fault, ImageFault::CannotWrite);
    EXPECT_FALSE(std::filesystem::exists("none.jpg"));
}

TEST(GfxJpeg, ColourAndGreyFilesDecodeToRgb) {
    auto colour = LoadJpeg(Fixture("gfx/colour16.jpg"));
    ASSERT_NE(colour, nullptr);
    auto expected = Quadrants();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (Interior(x, y)) {
                EXPECT_TRUE(Near(colour->At(x, y), expected->At(x, y), kJpegTolerance)) << x << "," << y;
            }

    auto grey = LoadJpeg(Fixture("gfx/grey8.jpg"));
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(grey->size(), (Size{8, 8}));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Color c = grey->At(x, y);
            EXPECT_EQ(c.red(), c.green());
            EXPECT_EQ(c.green(), c.blue());
            // Rows 3 and 4 are checked only for being grey; the rows above must be near 40 and
            // those below near 180.
            if (y != 3 && y != 4) {
                EXPECT_NEAR(c.red(), y < 4 ? 40 : 180, kJpegTolerance) << x << "," << y;
            }
        }
}

TEST(GfxJpeg, CmykFilesAreUnsupported) {
    ImageError error;
    EXPECT_EQ(LoadJpeg(Fixture("gfx/cmyk8.jpg"), &error), nullptr);
    EXPECT_EQ(error.fault, ImageFault::Unsupported);
}

TEST(GfxImage, MalformedFilesAreRefusedWithTheirFault) {
    const struct {
        const char* file;
        ImageFault fault;
    } pngs[] = {
        {"malformed/empty.png", ImageFault::WrongFormat},
        {"malformed/text_named.png", ImageFault::WrongFormat},
        {"malformed/bad_ihdr_crc.png", ImageFault::BadHeader},
        {"malformed/zero_width.png", ImageFault::BadHeader},
        {"malformed/huge_dimensions.png", ImageFault::TooLarge},
        {"malformed/screens_wide.png", ImageFault::TooLarge},  // 16384 x 16384 in 66 bytes
        {"malformed/truncated_idat.png", ImageFault::BadData},
        {"malformed/chunk_longer_than_file.png", ImageFault::BadData},  // 1.9 GB declared in 170 bytes
        {"malformed/bad_zlib.png", ImageFault::BadData},
        {"malformed/no_such_file.png", ImageFault::CannotOpen},
    };
    // A fresh ImageError for each file keeps one file's fault from being taken for the next one's.
    for (const auto& c : pngs) {
        ImageError error;
        EXPECT_FALSE(LoadPng(Fixture(c.file), &error)) << c.file;
        EXPECT_EQ(error.fault, c.fault) << c.file << ": " << error.message;
    }
    // The empty PNG file also goes to the JPEG reader, which refuses it as WrongFormat as well.
    const struct {
        const char* file;
        ImageFault fault;
    } jpegs[] = {
        {"malformed/png_named.jpg", ImageFault::WrongFormat},
        {"malformed/empty.png", ImageFault::WrongFormat},
        {"malformed/garbage_after_soi.jpg", ImageFault::BadHeader},
        {"malformed/truncated_header.jpg", ImageFault::BadHeader},
        {"malformed/truncated_scan.jpg", ImageFault::BadData},
        {"malformed/screens_wide.jpg", ImageFault::TooLarge},  // 16384 x 16384 in 346 bytes
        {"malformed/no_such_file.jpg", ImageFault::CannotOpen},
    };
    for (const auto& c : jpegs) {
        ImageError error;
        EXPECT_EQ(LoadJpeg(Fixture(c.file), &error), nullptr) << c.file;
        EXPECT_EQ(error.fault, c.fault) << c.file << ": " << error.message;
    }
}

TEST(GfxImage, FailedWritesReportAndLeaveNoFile) {
    TempDir dir;
    auto s = Surface::Create(2, 2);
    ImageError error;
    // The PNG writer reports a missing folder as CannotWrite and the JPEG writer reports it as
    // CannotOpen; each call overwrites the one ImageError.
    EXPECT_FALSE(SavePng(*s, "missing/folder/x.png", &error));
    EXPECT_EQ(error.fault, ImageFault::CannotWrite);
    EXPECT_FALSE(SaveJpeg(*s, "missing/folder/x.jpg", 75, &error));
    EXPECT_EQ(error.fault, ImageFault::CannotOpen);
    // A 0 x 0 surface is refused with CannotWrite by the JPEG and frame writers, and neither
    // leaves a file.
    auto empty = Surface::Create(0, 0);
    EXPECT_FALSE(SaveJpeg(*empty, "empty.jpg", 75, &error));
    EXPECT_EQ(error.fault, ImageFault::CannotWrite);
    EXPECT_FALSE(std::filesystem::exists("empty.jpg"));
    RgbaPngFrames frames(TestRgba);
    EXPECT_FALSE(frames.Save(*s, "missing/folder/frame.png", &error));
    EXPECT_EQ(error.fault, ImageFault::CannotWrite);
    EXPECT_FALSE(frames.Save(*empty, "empty.png", &error));
    EXPECT_EQ(error.fault, ImageFault::CannotWrite);
    EXPECT_FALSE(std::filesystem::exists("empty.png"));
    // What failed to reach a file is still kept: the next frame is whole.
    s->row(1)[1] = kWhite.value();
    ASSERT_TRUE(frames.Save(*s, "frame.png", &error));
    const auto back = LoadPng("frame.png");
    ASSERT_TRUE(back);
    // The frame decodes to the whole surface, including the white pixel set after the failed
    // saves.
    EXPECT_EQ(back->pixels, TestRgbaPixels(*s));
}

// A disk that fills up mid-file: the writers say so and leave no partial file.
// The file-size limit stands in for the full disk; its signal is ignored so
// that the write fails with EFBIG instead of ending the test.
TEST(GfxImage, WritesThatRunOutOfRoomAreFailures) {
    TempDir dir;
    auto noise = Surface::Create(32, 32);
    std::uint32_t seed = 12345;
    // The noise compresses poorly, which makes the PNG large enough to cross the 1000-byte limit
    // set below.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) noise->row(y)[x] = (seed = seed * 1103515245u + 12345u) >> 8;
    RgbaImage rgba;
    rgba.width = rgba.height = 32;
    rgba.pixels.resize(32 * 32);
    // Alpha comes from the same value shifted by 3, so it varies from pixel to pixel along with
    // the colour.
    for (std::size_t i = 0; i < rgba.pixels.size(); ++i) {
        const std::uint32_t v = noise->row(0)[i];
        rgba.pixels[i] = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                          static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 3)};
    }
    ASSERT_TRUE(SavePng(*noise, "room.png"));
    // The lower bound makes sure the 1000-byte limit below is crossed; the upper bound keeps the
    // whole file within one stream buffer, so the writers must catch a failure that shows only
    // when buffered output reaches the file.
    ASSERT_GT(std::filesystem::file_size("room.png"), 2000u);
    ASSERT_LT(std::filesystem::file_size("room.png"), 8192u);  // within one stream buffer
    std::filesystem::remove("room.png");

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, on a copy of the current limits, so setting old afterwards
    // brings it back.
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ImageError error;
    const bool png = SavePng(*noise, "room.png", &error);
    // Each result and fault is copied out at once, because the next call overwrites the same
    // ImageError.
    const ImageFault pngFault = error.fault;
    const bool pngRgba = SavePng(rgba, "room-rgba.png", &error);
    const ImageFault rgbaFault = error.fault;
    const bool jpeg = SaveJpeg(*noise, "room.jpg", 100, &error);
    const ImageFault jpegFault = error.fault;
    RgbaPngFrames frames(TestRgba);
    const bool frame = frames.Save(*noise, "room-frame.png", &error);
    const ImageFault frameFault = error.fault;
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The checks come only after the limit and the handler are restored, so the rest of the run
    // never writes under the 1000-byte limit.
    EXPECT_FALSE(png);
    EXPECT_EQ(pngFault, ImageFault::CannotWrite);
    EXPECT_FALSE(pngRgba);
    EXPECT_EQ(rgbaFault, ImageFault::CannotWrite);
    EXPECT_FALSE(jpeg);
    EXPECT_EQ(jpegFault, ImageFault::CannotWrite);
    EXPECT_FALSE(frame);
    EXPECT_EQ(frameFault, ImageFault::CannotWrite);
    for (const char* f : {"room.png", "room-rgba.png", "room.jpg", "room-frame.png"}) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}
