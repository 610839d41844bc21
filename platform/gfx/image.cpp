/*
 * Reads and writes PNG and JPEG files between Surface words, RGBA images and byte strings, and
 * reports each refusal through an optional ImageError. JPEG work runs in a job on the heap. Its
 * error manager longjmps back into the routine that started the work, so the public wrapper
 * destroys the library state and closes the file on both paths. PNG loading first checks each
 * chunk's declared length against the file size, and the header's pixel count against
 * kMaxImagePixels, before png++ decodes anything. Plain PNG saving goes through libpng with a row
 * callback, while RgbaPngFrames assembles whole files by hand from cached per-piece deflate
 * streams.
 */
#include "platform/gfx/image.h"

// libjpeg's header needs FILE and size_t declared first.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <csetjmp>
#include <fstream>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <png++/png.hpp>

namespace platform::gfx {
namespace {

// Records the fault only when the caller gave somewhere to put it, since every public entry point
// takes a null error.
void Fail(ImageError* error, ImageFault fault, std::string message) {
    if (error) *error = {fault, std::move(message)};
}

// Multiplied in 64 bits. For example, 8192 x 4096 is exactly kMaxImagePixels and fits, but one
// more row does not.
bool Fits(long long width, long long height) { return width * height <= kMaxImagePixels; }

// --- JPEG. The library reports errors by calling error_exit, which must not
// return; ours jumps back to the routine that started the work. Those routines
// keep only trivially destructible locals, and all state lives in the job.

struct JpegErrors {
    // Must stay the first member, because JpegErrorExit and JpegMessage cast the library's err
    // pointer back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installed as error_exit. It formats the library's text into the job before jumping, because
// after the longjmp only the job is left to report it.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings mean corrupt or missing data; counted, never printed.
void JpegMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; trace levels (zero and above) are dropped. Only the first
    // warning's text is kept, and the count later makes DecodeJpeg refuse the image.
    if (level >= 0) return;
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (cinfo->err->num_warnings++ == 0) (*cinfo->err->format_message)(cinfo, e->message);
}

// Starts from the library's standard handlers and replaces the two that would end the process or
// print. The message starts empty, so a refusal with no library text reports an empty string.
void InitErrors(JpegErrors& e) {
    jpeg_std_error(&e.pub);
    e.pub.error_exit = JpegErrorExit;
    e.pub.emit_message = JpegMessage;
    e.message[0] = '\0';
}

// JCS_EXT_BGRX puts blue at the lowest address. That is the low byte of a 0x00RRGGBB word only on
// a little-endian machine.
static_assert(std::endian::native == std::endian::little, "surface words are handed to libjpeg as BGRX bytes");
// Rows handed to the library per read or write call; the stack arrays of row pointers hold this
// many entries.
constexpr int kScanlineBatch = 16;

// Kept on the heap by LoadJpeg, so its fields hold reliable values after a longjmp, unlike locals
// changed after setjmp.
struct JpegReadJob {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    std::FILE* file = nullptr;
    // What a jump means: a damaged header until decompression starts, damaged data after that.
    ImageFault onError = ImageFault::BadHeader;
    ImageFault fault = ImageFault::None;
};

bool DecodeJpeg(JpegReadJob& job, std::unique_ptr<Surface>& out) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    // Every library call below may land here, and the fault reported is whatever onError held at
    // the moment of the jump. The caller still destroys cinfo.
    if (setjmp(job.errors.jump)) {
        job.fault = job.onError;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, job.file);
    jpeg_read_header(&cinfo, TRUE);
    // Checked straight after the header, before jpeg_start_decompress or Surface::Create allocates
    // anything sized by the image.
    if (!Fits(cinfo.image_width, cinfo.image_height)) {
        job.fault = ImageFault::TooLarge;
        return false;
    }
    // Four-channel colour spaces are refused as Unsupported rather than converted.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        job.fault = ImageFault::Unsupported;
        return false;
    }
    // The library writes our 0x00RRGGBB words itself: blue, green, red, filler.
    cinfo.out_color_space = JCS_EXT_BGRX;
    job.onError = ImageFault::BadData;
    jpeg_start_decompress(&cinfo);
    // output_width and output_height are only settled by jpeg_start_decompress, so the surface is
    // sized from them.
    out = Surface::Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    if (!out) {
        job.fault = ImageFault::OutOfMemory;
        return false;
    }
    const int width = out->width(), height = out->height();
    // Each call writes up to a batch of rows straight into the surface. A 40-row image is read as
    // rows 0-15, 16-31 and 32-39, and output_scanline advances by what was actually read.
    while (static_cast<int>(cinfo.output_scanline) < height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[kScanlineBatch];
        const int n = std::min(kScanlineBatch, height - y);
        for (int i = 0; i < n; ++i) rows[i] = reinterpret_cast<JSAMPLE*>(out->row(y + i));
        const auto got = static_cast<int>(jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n)));
        // A zero count without an error jump means the source ran dry; the loop stops and the
        // warning check below decides.
        if (got <= 0) break;
        // The library sets the filler byte, which is the top byte of each word here. It is cleared
        // so every pixel reads 0x00RRGGBB.
        for (int i = 0; i < got; ++i) {
            std::uint32_t* row = out->row(y + i);
            for (int x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;  // the filler byte is not ours
        }
    }
    jpeg_finish_decompress(&cinfo);
    // Truncated or corrupt input only warns in libjpeg and still yields a full image, so any
    // warning makes this BadData. The surface already made is dropped when LoadJpeg returns null.
    if (job.errors.pub.num_warnings > 0) {
        job.fault = ImageFault::BadData;
        return false;
    }
    return true;
}

// On the heap for the same reason as the read job. The memory destination updates bytes and size
// through pointers into this job, and they are read after a possible jump.
struct JpegWriteJob {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    unsigned char* bytes = nullptr;  // the library's buffer, freed by the caller
    unsigned long size = 0;
    std::vector<std::uint32_t> scratch;  // here, not on the stack: the error jump skips destructors
};

bool EncodeJpeg(JpegWriteJob& job, const Surface& image, const Rect& area, int quality) {
    jpeg_compress_struct& cinfo = job.cinfo;
    // A jump leaves whatever buffer the destination had allocated in job.bytes, which the caller
    // frees.
    if (setjmp(job.errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates and grows its own buffer and writes its address and length into the
    // job.
    jpeg_mem_dest(&cinfo, &job.bytes, &job.size);
    cinfo.image_width = static_cast<JDIMENSION>(area.width());
    cinfo.image_height = static_cast<JDIMENSION>(area.height());
    // Four bytes per input pixel, so rows can be the surface's 32-bit words without conversion.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;  // our words as they lie in memory; the filler is ignored
    // jpeg_set_defaults depends on in_color_space, so the input description comes first. The
    // quality is set after the defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int height = area.height();
    // Rows that reach beyond the image are made up in scratch rows, black outside it.
    const Rect inside = area.intersected(image.bounds());
    // When area lies wholly inside the image, surface rows are passed directly and scratch is
    // never used.
    const bool whole = inside == area;
    std::vector<std::uint32_t>& scratch = job.scratch;
    // One batch of rows of area's width. An area 100 pixels wide gets 1600 words, all zero.
    if (!whole) scratch.assign(static_cast<std::size_t>(area.width()) * kScanlineBatch, 0);
    while (static_cast<int>(cinfo.next_scanline) < height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        JSAMPROW rows[kScanlineBatch];
        const int n = std::min(kScanlineBatch, height - y);
        for (int i = 0; i < n; ++i) {
            // The image row for output row y + i. It may lie above or below the image when area is
            // not whole.
            const int sy = area.top + y + i;
            const std::uint32_t* row;
            if (whole) {
                row = image.row(sy) + area.left;
            } else {
                std::uint32_t* made = scratch.data() + static_cast<std::size_t>(i) * area.width();
                // Cleared on every use, because the same scratch slots serve each batch and would
                // otherwise keep an earlier row's pixels.
                std::fill(made, made + area.width(), 0u);
                if (sy >= inside.top && sy < inside.bottom)
                    std::copy(image.row(sy) + inside.left, image.row(sy) + inside.right, made + (inside.left - area.left));
                row = made;
            }
            // The library only reads input rows.
            rows[i] = const_cast<JSAMPLE*>(reinterpret_cast<const JSAMPLE*>(row));
        }
        // A zero count from the library is treated as failure.
        if (jpeg_write_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n)) == 0) return false;
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

std::unique_ptr<Surface> LoadJpeg(const std::string& path, ImageError* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        Fail(error, ImageFault::CannotOpen, "cannot open " + path);
        return nullptr;
    }
    unsigned char magic[3] = {};
    // Checks the three bytes every JPEG stream begins with, so another file is WrongFormat rather
    // than a header fault. The file is then rewound so libjpeg reads from the start.
    bool isJpeg = std::fread(magic, 1, 3, file) == 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
    if (!isJpeg || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        Fail(error, ImageFault::WrongFormat, "not a JPEG file");
        return nullptr;
    }
    // The job's address stays fixed for the library's error pointer, and its fields survive a
    // longjmp out of DecodeJpeg.
    auto job = std::make_unique<JpegReadJob>();
    // Zeroed before use, so the struct holds no indeterminate values when it is destroyed after an
    // early jump.
    std::memset(&job->cinfo, 0, sizeof job->cinfo);
    InitErrors(job->errors);
    // err must be in place before jpeg_create_decompress, which DecodeJpeg calls first.
    job->cinfo.err = &job->errors.pub;
    job->file = file;
    std::unique_ptr<Surface> out;
    bool ok = DecodeJpeg(*job, out);
    // Destroyed and closed on both paths; only then is the outcome reported from what the job
    // kept.
    jpeg_destroy_decompress(&job->cinfo);
    std::fclose(file);
    if (!ok) {
        // The job's fault picks the category; the message is whatever libjpeg formatted, if
        // anything.
        Fail(error, job->fault, job->errors.message);
        return nullptr;
    }
    return out;
}

// Whole-image shorthand for the area overload.
bool SaveJpeg(const Surface& image, const std::string& path, int quality, ImageError* error) {
    return SaveJpeg(image, image.bounds(), path, quality, error);
}

std::optional<std::string> EncodeJpeg(const Surface& image, const Rect& area, int quality, ImageError* error) {
    // Empty or oversized areas are refused before any library state exists. The area may still lie
    // partly or wholly outside the image.
    if (area.empty() || !Fits(area.width(), area.height())) {
        Fail(error, ImageFault::CannotWrite, "nothing to save");
        return std::nullopt;
    }
    auto job = std::make_unique<JpegWriteJob>();
    std::memset(&job->cinfo, 0, sizeof job->cinfo);
    InitErrors(job->errors);
    job->cinfo.err = &job->errors.pub;
    // Quality is clamped into 1..100, so 0 becomes 1 and 150 becomes 100.
    const bool ok = EncodeJpeg(*job, image, area, quality < 1 ? 1 : (quality > 100 ? 100 : quality));
    jpeg_destroy_compress(&job->cinfo);
    std::optional<std::string> out;
    // The library's buffer is copied into the string and then freed here on every path, including
    // after a jump; free of a null pointer does nothing.
    if (ok && job->bytes) out.emplace(reinterpret_cast<const char*>(job->bytes), job->size);
    std::free(job->bytes);
    // A missing result from any cause is reported as CannotWrite with libjpeg's text.
    if (!out) Fail(error, ImageFault::CannotWrite, job->errors.message);
    return out;
}

bool SaveJpeg(const Surface& image, const Rect& area, const std::string& path, int quality, ImageError* error) {
    // The file is created before encoding, so a path that cannot be opened fails without
    // compressing anything.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        Fail(error, ImageFault::CannotOpen, "cannot create " + path);
        return false;
    }
    const std::optional<std::string> bytes = EncodeJpeg(image, area, quality, error);
    bool ok = bytes && std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    // fclose always runs and its failure also fails the save, since buffered bytes may only reach
    // the file there.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        // A failed save leaves no partial file. When encoding itself failed, EncodeJpeg's error is
        // kept rather than replaced by the write message.
        std::remove(path.c_str());
        if (bytes) Fail(error, ImageFault::CannotWrite, "cannot write " + path);
    }
    return ok;
}

namespace {

// libpng allocates a chunk's declared length before it reads the chunk, so a
// few bytes can ask for gigabytes: every chunk must fit in what the file holds.
bool PngChunksFitTheFile(std::istream& in) {
    // Clears the fail state left by the signature read so the seeks work. The file size is found
    // by seeking to the end.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A chunk is 4 length bytes, 4 type bytes, its data and 4 CRC bytes, so it spans 12 plus its
    // length.
    std::streamoff at = 8;  // past the signature
    // A tail shorter than a chunk's fixed part is left for libpng to judge.
    while (at + 12 <= size) {
        unsigned char head[8];
        in.seekg(at);
        if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
        const std::uint32_t length = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) |
                                     (std::uint32_t{head[2]} << 8) | head[3];
        // Compared in 64 bits against what remains after this chunk's fixed bytes. At offset 8 in
        // a 100-byte file, a chunk may declare at most 80 data bytes.
        if (length > static_cast<std::uint64_t>(size - at - 12)) return false;
        // Stops at IEND, so bytes after it are never read as chunks.
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        at += 12 + static_cast<std::streamoff>(length);
    }
    // Cleared again so the caller's next seek and read start from a good stream.
    in.clear();
    return true;
}

}  // namespace

std::optional<RgbaImage> LoadPng(const std::string& path, ImageError* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        Fail(error, ImageFault::CannotOpen, "cannot open " + path);
        return std::nullopt;
    }
    png_byte signature[8] = {};
    in.read(reinterpret_cast<char*>(signature), 8);
    // A file shorter than eight bytes fails the read and is reported as WrongFormat, the same as a
    // wrong signature.
    if (!in || png_sig_cmp(signature, 0, 8) != 0) {
        Fail(error, ImageFault::WrongFormat, "not a PNG file");
        return std::nullopt;
    }
    if (!PngChunksFitTheFile(in)) {
        Fail(error, ImageFault::BadData, "a chunk is longer than the file");
        return std::nullopt;
    }
    // The header first, so a huge declared size is refused before anything is allocated.
    try {
        // The header reader parses from the start of the stream; only width and height are taken
        // from it.
        in.seekg(0);
        png::reader<std::istream> header(in);
        header.read_info();
        // read_info has read the header but no pixel data, so an oversized declaration is refused
        // before png::image allocates.
        if (!Fits(header.get_width(), header.get_height())) {
            Fail(error, ImageFault::TooLarge, "image too large");
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        // Any exception from png++ while reading the header is treated as BadHeader.
        Fail(error, ImageFault::BadHeader, e.what());
        return std::nullopt;
    }
    try {
        // The header read left the stream partway through, so it is cleared and rewound, and the
        // full decode starts again from the signature.
        in.clear();
        in.seekg(0);
        png::image<png::rgba_pixel> image;
        // Decodes into png++'s own image, which is then copied pixel by pixel into the flat
        // RgbaImage.
        image.read_stream(in);
        RgbaImage out;
        out.width = static_cast<int>(image.get_width());
        out.height = static_cast<int>(image.get_height());
        // The stream and its header are the same as in the check above, so width * height is
        // within kMaxImagePixels here.
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                png::rgba_pixel p = image.get_pixel(x, y);
                out.at(x, y) = {p.red, p.green, p.blue, p.alpha};
            }
        }
        return out;
    } catch (const std::bad_alloc&) {
        Fail(error, ImageFault::OutOfMemory, "out of memory");
    } catch (const std::exception& e) {
        Fail(error, ImageFault::BadData, e.what());
    }
    return std::nullopt;
}

namespace {

// Like the JPEG side: libpng's errors jump back to WritePngFile, which keeps
// only trivially destructible locals.
struct PngWriteJob {
    // Lives on SavePngRows' stack and is given to libpng as its error pointer. message holds the
    // text from libpng or from WritePngFile itself.
    std::jmp_buf jump;
    char message[256];
};

// libpng's error function must not return. The text is copied, truncated to the buffer, before
// jumping to WritePngFile's setjmp.
void PngWriteError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngWriteJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    std::longjmp(job->jump, 1);
}

// Warnings are dropped and do not fail the write.
void PngWriteWarning(png_structp, png_const_charp) {}

// RgbFromWords: surface words written as 8-bit RGB with the filler byte dropped. Rgba: RgbaPixel
// bytes written as they lie.
enum class PngRows { RgbFromWords, Rgba };

// Maps are large flat areas: the fastest zlib level with run-length matching
// and no row filter writes several times faster than the defaults for files
// only a little larger.
struct PngRowSource {
    // Returns the bytes of row y from context. Both SavePng overloads pass a lambda that captures
    // nothing, so one writer serves both kinds of source.
    png_bytep (*row)(const void* context, int y);
    const void* context;
};

bool WritePngFile(const char* path, int width, int height, PngRows kind, const PngRowSource& rows,
                  PngWriteJob& job) {
    // Opened first, so an open failure reports the system's reason from errno.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::snprintf(job.message, sizeof job.message, "cannot open %s: %s", path, std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, PngWriteError, PngWriteWarning);
    // info is created only when png was. A null from either counts as out of memory, and whatever
    // exists is released.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        std::snprintf(job.message, sizeof job.message, "out of memory");
        return false;
    }
    // Set once png and info exist, so every jump can destroy them. Neither variable changes
    // between here and the last library call that can jump.
    if (setjmp(job.jump)) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 kind == PngRows::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // No row filter, compression level 1 and Z_RLE, as the comment above PngRowSource describes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    if (kind == PngRows::RgbFromWords) {
        // Surface words are 0x00RRGGBB: in memory B G R 0 on little-endian machines.
        if constexpr (std::endian::native == std::endian::little) {
            // png_set_bgr reads the input as blue first, and png_set_filler drops the trailing
            // zero byte. Word 0x00112233 lies in memory as 33 22 11 00 and is written as 11 22 33.
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        } else {
            // On a big-endian machine the zero byte comes first in memory, so it is stripped from
            // the front.
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    }
    // Rows are fetched from the callback one at a time, in order from the top.
    for (int y = 0; y < height; ++y) png_write_row(png, rows.row(rows.context, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose can report a failed write of buffered data, so it decides success.
    if (std::fclose(file) != 0) {
        std::snprintf(job.message, sizeof job.message, "cannot write %s: %s", path, std::strerror(errno));
        return false;
    }
    return true;
}

bool SavePngRows(const std::string& path, int width, int height, PngRows kind, const PngRowSource& rows,
                 ImageError* error) {
    PngWriteJob job{};
    // On any failure the partial file is removed and WritePngFile's message is reported as
    // CannotWrite.
    if (WritePngFile(path.c_str(), width, height, kind, rows, job)) return true;
    std::remove(path.c_str());
    Fail(error, ImageFault::CannotWrite, job.message);
    return false;
}

// libpng copies each row before it transforms it, so the rows are only read.
png_bytep Bytes(const void* row) { return static_cast<png_bytep>(const_cast<void*>(row)); }

}  // namespace

bool SavePng(const Surface& image, const std::string& path, ImageError* error) {
    // The lambda captures nothing, so it converts to the plain function pointer PngRowSource
    // holds; the surface is passed as the context.
    const PngRowSource rows{[](const void* s, int y) { return Bytes(static_cast<const Surface*>(s)->row(y)); },
                            &image};
    return SavePngRows(path, image.width(), image.height(), PngRows::RgbFromWords, rows, error);
}

bool SavePng(const RgbaImage& image, const std::string& path, ImageError* error) {
    // Checked before writing, because the row callback indexes pixels by width. A negative size,
    // or a vector of the wrong length, is refused.
    if (image.width < 0 || image.height < 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        Fail(error, ImageFault::CannotWrite, "pixel count does not match the size");
        return false;
    }
    static_assert(sizeof(RgbaPixel) == 4, "RGBA rows are handed to libpng as they are");
    // Row y starts at pixel (0, y). With RgbaPixel exactly four bytes, the row is already RGBA
    // bytes in order.
    const PngRowSource rows{[](const void* i, int y) { return Bytes(&static_cast<const RgbaImage*>(i)->at(0, y)); },
                            &image};
    return SavePngRows(path, image.width, image.height, PngRows::Rgba, rows, error);
}

// The PNG is written here rather than through libpng: the zlib stream is the
// kept pieces' raw deflate data one after another, each ended on a byte by a
// sync flush, then an empty final block and the checksum combined from the
// pieces'. Only changed pieces cost compression and checksums.
struct RgbaPngFrames::State {
    // One piece of one row: its deflate output, ending on a byte boundary, plus the Adler-32 and
    // length of the raw bytes it compressed. These combine into the image's checksum without
    // reading the raw bytes again.
    struct Piece {
        std::vector<std::uint8_t> deflated;
        // The Adler-32 of no data.
        uLong adler = 1;
        z_off_t length = 0;
        // False until the piece is compressed from the pixels kept in source. A failed compression
        // leaves it false, so the next Save redoes it.
        bool valid = false;
    };
    // One deflate stream, reset for each piece.
    z_stream z{};
    bool zReady = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> source;  // the pixels the pieces were made from
    std::vector<Piece> pieces;          // row by row, left to right
    std::vector<std::uint8_t> raw;      // one piece's bytes as the PNG filters them
    std::vector<std::uint8_t> out;      // and compressed
    std::vector<std::uint8_t> file;     // the whole PNG

    // deflateEnd is called only once deflateInit2 has succeeded.
    ~State() {
        if (zReady) deflateEnd(&z);
    }

    // The fastest zlib level with run-length matching, as for every PNG here.
    // Run-length matching never looks at the hash table, so a small one is
    // enough, and it is what each piece's reset clears.
    bool Deflate(Piece& piece) {
        if (!zReady) {
            // The negative window bits make a raw deflate stream with no zlib header or checksum
            // of its own. Each piece starts from a reset, so no match reaches into another piece,
            // and pieces from different frames can be joined.
            if (deflateInit2(&z, 1, Z_DEFLATED, -15, 5, Z_RLE) != Z_OK) return false;
            zReady = true;
        } else if (deflateReset(&z) != Z_OK) {
            return false;
        }
        // The output buffer grows to at least deflateBound plus a small margin, and is kept
        // between calls, so it seldom reallocates.
        out.resize(std::max<std::size_t>(out.size(), deflateBound(&z, static_cast<uLong>(raw.size())) + 16));
        z.next_in = raw.data();
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int rc = Z_OK;
        // Z_SYNC_FLUSH ends the output on a byte boundary without a final block, so the next piece
        // can follow directly. When the buffer fills, it doubles and deflate continues where it
        // stopped.
        for (;;) {
            rc = deflate(&z, Z_SYNC_FLUSH);
            if (rc != Z_OK || z.avail_out != 0) break;
            const std::size_t used = out.size();
            out.resize(used * 2);
            z.next_out = out.data() + used;
            z.avail_out = static_cast<uInt>(out.size() - used);
        }
        // All input must be consumed; any other return code fails the piece.
        if (rc != Z_OK || z.avail_in != 0) return false;
        // Copied out so that each piece holds only its own few bytes.
        piece.deflated.assign(out.begin(), out.end() - z.avail_out);
        piece.adler = adler32(1L, raw.data(), static_cast<uInt>(raw.size()));
        piece.length = static_cast<z_off_t>(raw.size());
        return true;
    }
};

// piecePixels is clamped to 1..16777216. The default of 2048 makes a 4096-wide row two pieces.
RgbaPngFrames::RgbaPngFrames(Convert convert, int piecePixels)
    : convert_(convert), piecePixels_(std::clamp(piecePixels, 1, 1 << 24)), state_(std::make_unique<State>()) {}

RgbaPngFrames::~RgbaPngFrames() = default;

namespace {

// PNG stores lengths, sizes and checksums most significant byte first.
void PutBig32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

bool RgbaPngFrames::Save(const Surface& image, const std::string& path, ImageError* error) {
    // Reset first, so after a failed Save the count covers only the pieces compressed before the
    // failure.
    piecesCompressed_ = 0;
    const int width = image.width(), height = image.height();
    if (width <= 0 || height <= 0) {
        Fail(error, ImageFault::CannotWrite, "empty image");
        return false;
    }
    State& st = *state_;
    const std::size_t w = static_cast<std::size_t>(width);
    // Pieces per row, rounded up. Width 5000 with 2048-pixel pieces gives 4999 / 2048 + 1 = 3, the
    // last one 904 pixels wide.
    const int perRow = (width - 1) / piecePixels_ + 1;
    // A new size discards every piece and zeroes source. All pieces are then invalid and
    // compressed below.
    if (width != st.width || height != st.height) {
        st.width = width;
        st.height = height;
        st.source.assign(w * static_cast<std::size_t>(height), 0);
        st.pieces.assign(static_cast<std::size_t>(perRow) * height, State::Piece{});
    }
    static_assert(sizeof(RgbaPixel) == 4 && alignof(RgbaPixel) == 1, "RGBA pixels are bytes in order");
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = image.row(y);
        std::uint32_t* kept = &st.source[static_cast<std::size_t>(y) * w];
        for (int p = 0; p < perRow; ++p) {
            State::Piece& piece = st.pieces[static_cast<std::size_t>(y) * perRow + p];
            const int x0 = p * piecePixels_;
            const int n = std::min(width - x0, piecePixels_);
            const std::size_t bytes = 4 * static_cast<std::size_t>(n);
            // An unchanged piece is kept. The comparison is on source words, which is why convert
            // must give the same RGBA for the same words.
            if (piece.valid && std::memcmp(in + x0, kept + x0, bytes) == 0) continue;
            // Marked invalid before source is overwritten. A compression failure then cannot leave
            // a piece that matches source but holds old data.
            piece.valid = false;
            std::memcpy(kept + x0, in + x0, bytes);
            const std::size_t lead = p == 0 ? 1 : 0;  // a row opens with its filter: none
            st.raw.resize(lead + bytes);
            // Written before convert; when there is no lead byte, the pixel data overwrites it.
            // With n at least 1, raw always has this index.
            st.raw[0] = 0;
            // Only a row's first piece carries the filter byte, so the joined stream gives each
            // PNG row one zero byte followed by width * 4 pixel bytes.
            convert_(in + x0, n, reinterpret_cast<RgbaPixel*>(st.raw.data() + lead));
            if (!st.Deflate(piece)) {
                Fail(error, ImageFault::OutOfMemory, "cannot compress");
                return false;
            }
            piece.valid = true;
            ++piecesCompressed_;
        }
    }

    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t ihdr[8 + 13 + 4] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    PutBig32(ihdr + 8, static_cast<std::uint32_t>(width));
    PutBig32(ihdr + 12, static_cast<std::uint32_t>(height));
    ihdr[16] = 8;  // bits per sample
    ihdr[17] = 6;  // RGBA; compression, filter and interlace stay 0
    // The IHDR checksum covers the chunk type and its 13 data bytes, not the length.
    PutBig32(ihdr + 21, static_cast<std::uint32_t>(crc32(0L, ihdr + 4, 4 + 13)));

    // zlib header of level 1, then the final empty fixed block after the pieces.
    const std::uint8_t zHead[2] = {0x78, 0x01};
    std::uint8_t zTail[2 + 4] = {0x03, 0x00};
    // The checksum of the whole image data starts from that of no data. It is built with
    // adler32_combine from each piece's checksum and length, in the order the pieces are written.
    uLong adler = 1;
    std::size_t idatLength = sizeof zHead + sizeof zTail;
    for (const State::Piece& piece : st.pieces) {
        adler = adler32_combine(adler, piece.adler, piece.length);
        idatLength += piece.deflated.size();
    }
    PutBig32(zTail + 2, static_cast<std::uint32_t>(adler));
    // A PNG chunk length may not exceed 2^31 - 1, and all the data goes into a single IDAT.
    if (idatLength > 0x7FFFFFFFu) {
        Fail(error, ImageFault::CannotWrite, "image data too large for one chunk");
        return false;
    }
    // The file is put together in one buffer: one checksum pass over the
    // data, one write.
    std::vector<std::uint8_t>& out = st.file;
    out.clear();
    out.reserve(sizeof kSignature + sizeof ihdr + 8 + idatLength + 4 + 12);
    const auto put = [&](const void* data, std::size_t size) {
        out.insert(out.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    };
    put(kSignature, sizeof kSignature);
    put(ihdr, sizeof ihdr);
    std::uint8_t idatHead[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    PutBig32(idatHead, static_cast<std::uint32_t>(idatLength));
    put(idatHead, sizeof idatHead);
    // Offset of the IDAT type bytes; the chunk checksum runs from there to the end of the data,
    // excluding the length.
    const std::size_t idatType = out.size() - 4;
    put(zHead, sizeof zHead);
    for (const State::Piece& piece : st.pieces) put(piece.deflated.data(), piece.deflated.size());
    put(zTail, sizeof zTail);
    std::uint8_t idatCrc[4];
    // crc32_z takes a size_t length, so the whole IDAT is checksummed in one call.
    PutBig32(idatCrc, static_cast<std::uint32_t>(crc32_z(0L, out.data() + idatType, out.size() - idatType)));
    put(idatCrc, sizeof idatCrc);
    // IEND carries no data, so its whole chunk, checksum included, is fixed.
    static const std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    put(kEnd, sizeof kEnd);

    // The file is opened only once the whole file is built in memory, so a failure above leaves
    // any existing file untouched.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        Fail(error, ImageFault::CannotWrite, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // errno is saved straight after fwrite because fclose may change it. The message uses fwrite's
    // reason when the write came up short, and fclose's otherwise.
    const int saved = errno;
    if (std::fclose(file) != 0 || !ok) {
        std::remove(path.c_str());
        Fail(error, ImageFault::CannotWrite, "cannot write " + path + ": " + std::strerror(ok ? errno : saved));
        return false;
    }
    return true;
}

}  // namespace platform::gfx
