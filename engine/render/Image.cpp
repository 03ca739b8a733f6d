// PNG decoding and encoding with libpng.
//
// libpng reports errors by longjmp. A longjmp that skips a C++ destructor is undefined behaviour, so
// each libpng phase runs in a function whose frame holds only trivial objects (the plain job structs
// below) and whose callbacks never leave a C++ object alive when they call png_error. Buffers are
// allocated by the C++ caller between phases, and the libpng structures are freed by a guard that
// lives in the caller's frame, above the setjmp.
#include "engine/render/Image.hpp"

#include <png.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/storage/FileUtils.hpp"

namespace engine {
namespace {

constexpr std::size_t kMaxChunkBytes = std::size_t{8} << 20;  // text, ICC and other side chunks
constexpr std::size_t kMaxFileBytes = kMaxPngFileBytes;

// Everything a read phase touches: trivial, so a longjmp across it is well defined.
struct ReadJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    png_uint_32 width = 0, height = 0;
    char message[200] = {};
};

struct WriteJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const Image* image = nullptr;
    std::vector<std::uint8_t>* out = nullptr;
    PngWrite how = PngWrite::Durable;
    char message[200] = {};
};

template <class Job>
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<Job*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// Ancillary trouble (a bad CRC in a text chunk, an odd gamma) does not stop a picture from showing.
void onPngWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* job = static_cast<ReadJob*>(png_get_io_ptr(png));
    if (count > job->size - job->offset) png_error(png, "file is truncated");
    std::memcpy(out, job->data + job->offset, count);
    job->offset += count;
}

void setError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

// Turns every layout into 8-bit RGBA: palette and low-bit grey expanded, tRNS made alpha, 16-bit
// scaled (rounded), grey copied to RGB, opaque alpha added where the file has none.
void requestRgba8(png_structp png, png_infop info) {
    png_byte colorType = png_get_color_type(png, info);
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Side chunks that libpng reads whole into a buffer of the length the file claims. libpng's own
// chunk limit is only a "benign" error on reading, reported as a warning, after which it allocates
// and zeroes the claimed length before it finds the data missing: a 44-byte file could take 2 GiB.
// We use none of them (no text, no colour profile, no calibration), so libpng skips them unread.
constexpr png_byte kUnusedChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                      's', 'P', 'L', 'T', 0, 's', 'C', 'A', 'L', 0, 'e', 'X', 'I', 'f', 0,
                                      'p', 'C', 'A', 'L', 0, 'i', 'C', 'C', 'P', 0, 't', 'I', 'M', 'E', 0};

// The most that deflate can expand: a stream of n bytes inflates to at most about 1032 n.
constexpr std::size_t kMaxInflateRatio = 1032;

void limitReading(png_structp png) {
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, 64);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, static_cast<int>(sizeof kUnusedChunks / 5));
}

// A header that claims more pixels than the rest of the file could inflate to is a truncated or
// hostile file: refuse it before the picture's buffer is allocated.
void checkSizeAgainstData(const ReadJob& job) {
    std::size_t bits =
        static_cast<std::size_t>(png_get_bit_depth(job.png, job.info)) * png_get_channels(job.png, job.info);
    std::size_t leastRaw = static_cast<std::size_t>(job.width) * job.height * bits / 8;
    std::size_t left = job.size - job.offset;
    if (leastRaw > (left + 1) * kMaxInflateRatio)
        png_error(job.png, "file is too short for the picture its header claims");
}

// Phase one: signature, header and transformations. Returns false with job.message set.
bool readHeader(ReadJob& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job, readFromMemory);
    limitReading(job.png);
    png_read_info(job.png, job.info);
    job.width = png_get_image_width(job.png, job.info);
    job.height = png_get_image_height(job.png, job.info);
    if (static_cast<std::size_t>(job.width) * job.height > kMaxImagePixels)
        png_error(job.png, "picture has too many pixels");
    checkSizeAgainstData(job);
    requestRgba8(job.png, job.info);
    if (png_get_rowbytes(job.png, job.info) != static_cast<std::size_t>(job.width) * 4)
        png_error(job.png, "unexpected row layout after conversion to RGBA");
    return true;
}

// Phase two: the pixels, into rows the caller allocated, then the chunks after the image data.
bool readPixels(ReadJob& job, png_bytepp rows) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_read_image(job.png, rows);
    png_read_end(job.png, nullptr);
    return true;
}

struct ReadGuard {
    ReadJob& job;
    ~ReadGuard() { png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr); }
};

bool startsWithPngSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

}  // namespace

std::optional<Image> decodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    if (!startsWithPngSignature(bytes)) {
        setError(error, bytes.size() < 8 ? "too short to be a PNG" : "not a PNG (bad signature)");
        return std::nullopt;
    }
    ReadJob job;
    job.data = bytes.data();
    job.size = bytes.size();
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, onPngError<ReadJob>, onPngWarning);
    if (!job.png) {
        setError(error, "libpng could not start");
        return std::nullopt;
    }
    ReadGuard guard{job};
    job.info = png_create_info_struct(job.png);
    if (!job.info || !readHeader(job)) {
        setError(error, std::string("corrupt PNG: ") + (job.info ? job.message : "out of memory"));
        return std::nullopt;
    }
    Image image;
    std::vector<png_bytep> rows;
    try {
        image.width = static_cast<int>(job.width);
        image.height = static_cast<int>(job.height);
        image.rgba.resize(static_cast<std::size_t>(job.width) * job.height * 4);
        rows.resize(job.height);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory for the picture");
        return std::nullopt;
    }
    for (png_uint_32 y = 0; y < job.height; ++y) rows[y] = image.rgba.data() + image.offset(0, static_cast<int>(y));
    if (!readPixels(job, rows.data())) {
        setError(error, std::string("corrupt PNG: ") + job.message);
        return std::nullopt;
    }
    return image;
}

// Through FileUtils, so a picture packed in the application package reads like one on disk.
std::optional<Image> decodePngFile(const std::string& path, std::string* error) {
    std::string reason;
    std::optional<std::string> bytes = FileUtils::instance().readPath(path, kMaxFileBytes, &reason);
    if (!bytes) {
        setError(error, "cannot read " + path + ": " + reason);
        return std::nullopt;
    }
    std::optional<Image> image =
        decodePng({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, &reason);
    if (!image) setError(error, path + ": " + reason);
    return image;
}

std::optional<ImageSize> pngSize(std::span<const std::uint8_t> bytes) {
    // The signature, then the IHDR chunk: length 13, type, width and height (big-endian).
    static constexpr std::uint8_t kHead[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (bytes.size() < sizeof kHead + 8 || std::memcmp(bytes.data(), kHead, sizeof kHead) != 0) return std::nullopt;
    auto word = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
               std::uint32_t{bytes[at + 3]};
    };
    std::uint32_t w = word(sizeof kHead), h = word(sizeof kHead + 4);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || std::size_t{w} * h > kMaxImagePixels)
        return std::nullopt;
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

namespace {

void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* job = static_cast<WriteJob*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        job->out->insert(job->out->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory while encoding");
}

void flushMemory(png_structp) {}

bool encodeRows(WriteJob& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    const Image& image = *job.image;
    png_set_write_fn(job.png, &job, writeToMemory, flushMemory);
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.how == PngWrite::Quick) {
        png_set_filter(job.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);  // flat art: left neighbours match
        png_set_compression_level(job.png, 1);
    }
    png_write_info(job.png, job.info);
    for (int y = 0; y < image.height; ++y) png_write_row(job.png, image.rgba.data() + image.offset(0, y));
    png_write_end(job.png, nullptr);
    return true;
}

struct WriteGuard {
    WriteJob& job;
    ~WriteGuard() { png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr); }
};

// Writes all bytes to a fresh temporary file beside `path`, flushes it to disk (when durable) and
// renames it over `path`; on any failure the temporary file is removed.
bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, bool durable, std::string* error) {
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        setError(error, "cannot create a file beside " + path + ": " + std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);  // mkstemp makes it private; a capture is an ordinary file
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    int savedErrno = errno;
    bool ok = done == bytes.size() && (!durable || ::fsync(fd) == 0);
    if (!ok) savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, "cannot write " + path + ": " + std::strerror(savedErrno));
    }
    return ok;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, std::string* error, PngWrite how) {
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide || image.height > kMaxImageSide) {
        setError(error,
                 "cannot encode a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height));
        return std::nullopt;
    }
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        setError(error, "picture data does not match its size");
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    WriteJob job;
    job.image = &image;
    job.out = &out;
    job.how = how;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, onPngError<WriteJob>, onPngWarning);
    if (!job.png) {
        setError(error, "libpng could not start");
        return std::nullopt;
    }
    WriteGuard guard{job};
    job.info = png_create_info_struct(job.png);
    if (!job.info || !encodeRows(job)) {
        setError(error, std::string("cannot encode PNG: ") + (job.info ? job.message : "out of memory"));
        return std::nullopt;
    }
    return out;
}

bool writePngFile(const std::string& path, const Image& image, std::string* error, PngWrite how) {
    std::optional<std::vector<std::uint8_t>> bytes = encodePng(image, error, how);
    return bytes && replaceFile(path, *bytes, how == PngWrite::Durable, error);
}

Image premultiplied(const Image& image) {
    Image out = image;
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        unsigned a = out.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            out.rgba[i + c] = static_cast<std::uint8_t>((out.rgba[i + c] * a + 127) / 255);
    }
    return out;
}

}  // namespace engine
