/*
 * Turns PNG and JPEG bytes into premultiplied Cairo surfaces and back, and wraps those surfaces in
 * shared Image objects. Bytes enter through fromData, which picks a decoder by signature; fromFile
 * and imageNamed are layers over it that find the file and its scale. The decoders, solidColor and
 * the scaling methods get their surfaces from newSurface, so one size limit covers them. Variants
 * made through copy share the pixels and differ only in caps or name. Shared state is the weak
 * cache in imageNamed and the last downscaled surface in each image, each behind its own mutex.
 */
#include "platform/ui/base/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include <map>
#include <memory>
#include <mutex>

namespace ui {

namespace {

// The sides are tested before the product, and in long long, so an unsigned 32-bit PNG width
// neither wraps nor overflows the multiplication. Both limits count: 8000 x 5000 is exactly
// 40,000,000 pixels and passes, 8000 x 5001 is refused although both sides are short enough.
bool dimensionsAllowed(long long w, long long h)
{
    return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide && w * h <= Image::kMaxPixels;
}

// Makes a new ARGB32 surface, or nothing when the size is refused or Cairo fails.
cairo_surface_t* newSurface(int w, int h)
{
    if (!dimensionsAllowed(w, h)) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through the status of the surface it returns, not through a null
    // pointer, so the status has to be asked. On success the caller owns the one reference.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// Packs a pixel as Cairo's ARGB32 wants it: alpha in the top byte and each colour channel
// multiplied by alpha. Adding 127 before the division rounds to nearest: 200 at alpha 128 gives
// (25600 + 127) / 255 = 100. Alpha 255 leaves a channel unchanged and alpha 0 gives 0.
std::uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a)
{
    auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// Fills a surface from straight (not premultiplied) RGBA rows.
void storeRGBA(cairo_surface_t* s, const unsigned char* rgba, int w, int h)
{
    // Cairo needs a flush before its pixels are touched directly and a mark_dirty after they are
    // written; otherwise it may go on using stale state for the surface.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Surface rows are stepped by Cairo's stride, while the source rows are packed at w * 4
        // bytes. The size_t cast keeps the offset from being computed in int.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        const unsigned char* src = rgba + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, src += 4) row[x] = premultiplied(src[0], src[1], src[2], src[3]);
    }
    cairo_surface_mark_dirty(s);
}

// Straight RGBA rows of a surface.
std::vector<unsigned char> loadRGBA(cairo_surface_t* s)
{
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        unsigned char* dst = out.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, dst += 4) {
            std::uint32_t p = row[x];
            unsigned a = p >> 24;
            if (a == 255) { // most pixels: nothing to undo
                dst[0] = static_cast<unsigned char>(p >> 16);
                dst[1] = static_cast<unsigned char>(p >> 8);
                dst[2] = static_cast<unsigned char>(p);
                dst[3] = 255;
                continue;
            }
            // Undoes premultiplied() with rounding: a stored 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128. Alpha 0 holds no colour to recover and would divide by zero, so it gives
            // 0. The min catches a channel larger than its alpha, which would otherwise exceed 255
            // and wrap in the cast to a byte.
            auto un = [a](unsigned c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            dst[0] = static_cast<unsigned char>(un((p >> 16) & 0xFF));
            dst[1] = static_cast<unsigned char>(un((p >> 8) & 0xFF));
            dst[2] = static_cast<unsigned char>(un(p & 0xFF));
            dst[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

// ---- PNG (libpng's simplified API keeps its longjmp inside the library) ----

// libpng's name for the bytes of a surface's 32-bit ARGB pixels as they lie in memory.
constexpr png_uint_32 kSurfacePixels = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// Decodes in libpng's two steps: begin reads the header, so the size can be refused before memory
// is taken for pixels, and finish writes the pixels. `bytes` must stay alive across both. The
// caller owns the returned surface; null means bad data or a refused size.
cairo_surface_t* decodePNG(std::string_view bytes)
{
    png_image image;
    // libpng expects the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
    if (!dimensionsAllowed(image.width, image.height)) {
        // After a successful begin the image holds libpng's reading state, so an exit before
        // finish has to free it.
        png_image_free(&image);
        return nullptr;
    }
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    cairo_surface_t* s = newSurface(w, h);
    if (!s) {
        png_image_free(&image);
        return nullptr;
    }
    // Read straight into the surface, in the byte order of its 32-bit pixels (no copy of
    // the picture), then premultiplied in place where a pixel is not opaque.
    image.format = kSurfacePixels;
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    if (!png_image_finish_read(&image, nullptr, data, stride, nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(s);
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            // libpng delivers straight alpha here, Cairo wants it premultiplied. Opaque pixels
            // would come out the same, so they are left unwritten.
            if (p >> 24 != 255) row[x] = premultiplied((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Whether every pixel of an ARGB32 surface is opaque (its premultiplied values are then
// the straight ones).
bool isOpaque(cairo_surface_t* s)
{
    // The top byte is alpha in ARGB32 only, so another format is reported as not opaque and takes
    // the slower path in encodePNG.
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) return false;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24 != 255) return false;
    }
    return true;
}

// Encodes from the surface's own memory when it is opaque, otherwise from a straight RGBA copy,
// since PNG does not store premultiplied colour. Gives nothing when libpng fails.
std::optional<std::string> encodePNG(cairo_surface_t* s)
{
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    // Speed before size (no row filters, the fastest compression): screenshots and
    // pictures are written far more often than they are sent anywhere.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // An opaque surface (every screenshot) is read in place, in the byte order of its
    // 32-bit pixels; others are first un-premultiplied into straight RGBA rows.
    std::vector<unsigned char> rgba;
    const void* pixels = nullptr;
    // A stride of 0 tells libpng that the rows are packed without gaps, which is how loadRGBA lays
    // them out. The opaque path replaces it with Cairo's stride.
    png_int_32 rowStride = 0;
    if (isOpaque(s)) {
        image.format = kSurfacePixels;
        pixels = cairo_image_surface_get_data(s);
        rowStride = cairo_image_surface_get_stride(s);
    } else {
        image.format = PNG_FORMAT_RGBA;
        rgba = loadRGBA(s);
        pixels = rgba.data();
    }
    // One pass into a buffer of the largest size the data can take (asking for the size
    // first compresses the whole image twice), left uninitialised so that only the pages
    // libpng writes are touched; a bound too small, which libpng allows on some systems,
    // gets the size the write reports.
    png_alloc_size_t capacity = PNG_IMAGE_PNG_SIZE_MAX(image), size = capacity;
    auto out = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (!png_image_write_to_memory(&image, out.get(), &size, 0, pixels, rowStride, nullptr)) {
        // A size above the capacity means the buffer was too small and `size` now holds what is
        // needed, so one retry is worthwhile. Any other failure would only repeat itself.
        if (size <= capacity) return std::nullopt;
        out = std::make_unique_for_overwrite<unsigned char[]>(capacity = size);
        if (!png_image_write_to_memory(&image, out.get(), &size, 0, pixels, rowStride, nullptr)) return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out.get()), size);
}

// ---- JPEG (libjpeg reports fatal errors by longjmp; the functions that set the jump
// point hold no objects with destructors between setjmp and the library calls) ----

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to `mgr`, and jpegErrorExit casts
    // that to the whole JpegError to reach `jump`.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return. The jump lands in the setjmp branch of
// jpegRun or jpegEncodeRun, whose frame is still live because the library was called from it.
[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Drops warnings and trace messages, which would otherwise go to stderr. Damage that libjpeg only
// warns about therefore does not fail a decode.
void jpegSilent(j_common_ptr, int) {}

// Carries what the first jpegRun pass learned into the second, which uses it to choose the output
// colours and to check the size.
struct JpegHeader {
    int width = 0, height = 0;
    bool cmyk = false, adobeInverted = false;
};

// Pass 1: the header only. Pass 2: the pixels into `out`, sized by the caller from
// the header (components per pixel: 3, or 4 for CMYK).
bool jpegRun(const unsigned char* data, size_t size, JpegHeader* header, unsigned char* out)
{
    jpeg_decompress_struct info;
    JpegError err;
    // jpeg_std_error fills the whole table with default handlers, so the two overrides must come
    // after it. The default error_exit would end the process.
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
    // Returns 0 when the jump point is set and 1 when a libjpeg error jumps back here. Destroying
    // the decompressor frees what the library had allocated up to then.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A null `out` marks the header pass. The second pass starts from the first byte again with a
    // new decompressor, so no libjpeg state survives between the two.
    if (!out) {
        header->width = static_cast<int>(info.image_width);
        header->height = static_cast<int>(info.image_height);
        header->cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        header->adobeInverted = info.saw_Adobe_marker;
        jpeg_destroy_decompress(&info);
        return true;
    }
    // Has to be set after the header is read, which chooses defaults, and before decompression
    // starts. libjpeg turns YCCK into CMYK but not CMYK into RGB, so decodeJPEG does that last
    // step.
    info.out_color_space = header->cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    // The caller sized `out` from the header pass. A different output size would write past its
    // end or leave part of it unfilled.
    if (static_cast<int>(info.output_width) != header->width || static_cast<int>(info.output_height) != header->height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    size_t rowBytes = static_cast<size_t>(info.output_width) * info.output_components;
    // jpeg_read_scanlines advances output_scanline itself, which both selects the next row and
    // ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out + static_cast<size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Runs jpegRun twice, once for the size and once for the pixels, then widens the result to RGBA
// for storeRGBA. The vectors live here and not in jpegRun, because a longjmp must not skip
// destructors.
cairo_surface_t* decodeJPEG(std::string_view bytes)
{
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    JpegHeader header;
    if (!jpegRun(data, bytes.size(), &header, nullptr)) return nullptr;
    if (!dimensionsAllowed(header.width, header.height)) return nullptr;
    int comps = header.cmyk ? 4 : 3;
    std::vector<unsigned char> pixels(static_cast<size_t>(header.width) * header.height * comps);
    if (!jpegRun(data, bytes.size(), &header, pixels.data())) return nullptr;
    std::vector<unsigned char> rgba(static_cast<size_t>(header.width) * header.height * 4);
    for (size_t i = 0, n = static_cast<size_t>(header.width) * header.height; i < n; ++i) {
        const unsigned char* p = pixels.data() + i * comps;
        unsigned char* q = rgba.data() + i * 4;
        if (header.cmyk) {
            // Adobe writes CMYK inverted (255 is no ink); plain CMYK is straight.
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            if (!header.adobeInverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            // With 255 meaning no ink, a channel is its own value dimmed by black: c = 255 and k =
            // 128 give 128, and k = 0 gives black whatever the other inks are.
            q[0] = static_cast<unsigned char>(c * k / 255);
            q[1] = static_cast<unsigned char>(m * k / 255);
            q[2] = static_cast<unsigned char>(y * k / 255);
        } else {
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
        }
        q[3] = 255;
    }
    cairo_surface_t* s = newSurface(header.width, header.height);
    if (s) storeRGBA(s, rgba.data(), header.width, header.height);
    return s;
}

// Compresses packed RGB rows into a buffer that libjpeg allocates and returns through `outData`
// and `outSize`. The caller passes a null pointer and size 0, and must release the buffer with
// free.
bool jpegEncodeRun(const unsigned char* rgb, int w, int h, int quality, unsigned char** outData, unsigned long* outSize)
{
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, outData, outSize);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality call then
    // adjusts the tables the defaults made.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    size_t rowBytes = static_cast<size_t>(w) * 3;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, though the compressor only reads the row; the cast does
        // not lead to a write.
        JSAMPROW row = const_cast<unsigned char*>(rgb) + static_cast<size_t>(info.next_scanline) * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

std::optional<std::string> encodeJPEG(cairo_surface_t* s, double quality)
{
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        unsigned char* dst = rgb.data() + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x, dst += 3) {
            // The premultiplied channels are copied as they are, which equals the picture drawn
            // over black: half-transparent white is stored as 128 and written as mid grey.
            dst[0] = static_cast<unsigned char>((row[x] >> 16) & 0xFF);
            dst[1] = static_cast<unsigned char>((row[x] >> 8) & 0xFF);
            dst[2] = static_cast<unsigned char>(row[x] & 0xFF);
        }
    }
    if (!std::isfinite(quality)) quality = 1;
    // Maps 0..1 onto libjpeg's 1..100: 0.85 becomes 85, 0 becomes 1, and 1.5 is held at 100. A
    // quality that is not finite was made 1 above, because lround has no defined result for it.
    int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    unsigned char* buffer = nullptr; // allocated by libjpeg with malloc
    unsigned long size = 0;
    bool ok = jpegEncodeRun(rgb.data(), w, h, q, &buffer, &size);
    std::optional<std::string> out;
    if (ok && buffer) out.emplace(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

double scaleFromFileName(const std::filesystem::path& path)
{
    std::string stem = path.stem().string();
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
    return 1;
}

} // namespace

void Image::SurfaceRelease::operator()(cairo_surface_t* s) const
{
    cairo_surface_destroy(s);
}

// Takes over the caller's reference and does not add one, so code that only borrows a surface must
// reference it first, as copy and fromSurface do. The surface must not be null, as its size is
// read at once. A scale that is zero, negative or not finite becomes 1, which keeps size() from
// dividing by zero.
Image::Image(Key, cairo_surface_t* adoptedSurface, double scale)
    : m_surface(adoptedSurface),
      m_pixelWidth(cairo_image_surface_get_width(adoptedSurface)),
      m_pixelHeight(cairo_image_surface_get_height(adoptedSurface)),
      m_scale(scale > 0 && std::isfinite(scale) ? scale : 1)
{
}

// Gives a new Image over the same surface, so no pixels are duplicated. It returns a non-const
// pointer so that the factories can set caps or name before they hand it out as const. The kept
// downscaled surface is not carried over.
std::shared_ptr<Image> Image::copy() const
{
    auto image = std::make_shared<Image>(Key{}, cairo_surface_reference(m_surface.get()), m_scale);
    image->m_caps = m_caps;
    image->m_name = m_name;
    return image;
}

Image::Ptr Image::fromData(std::string_view bytes, double scale)
{
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    cairo_surface_t* s = nullptr;
    // The length is tested before the bytes are read, so short or empty input falls through to a
    // null result. The casts matter where char is signed and 0xFF would compare as -1.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0)
        s = decodePNG(bytes);
    else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
             static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        s = decodeJPEG(bytes);
    if (!s) return nullptr;
    return std::make_shared<Image>(Key{}, s, scale);
}

Image::Ptr Image::fromFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error_code form makes a missing or unreadable path give false instead of throwing;
    // directories are refused here too.
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    auto bytes = ns::readFile(path);
    if (!bytes) return nullptr;
    return fromData(*bytes, scaleFromFileName(path));
}

Image::Ptr Image::imageNamed(std::string_view name)
{
    std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute() || relative.has_root_path()) return nullptr;
    // Compared one path component at a time, so "a/../b" is refused while a name such as "a..b" is
    // allowed.
    for (const auto& part : relative)
        if (part == "..") return nullptr;

    std::filesystem::path dir = ns::Bundle::main().resourcesPath() / "images";
    // Bundle images are shared while anyone holds them, so a list of cells with the
    // same icon decodes it once.
    static std::mutex cacheMutex;
    static std::map<std::string, std::weak_ptr<const Image>> cache;
    // The screen scale is part of the key because it decides which file is tried first.
    std::string cacheKey = (dir / relative).string() + "@" + std::to_string(ns::Device::current().scale());
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find(cacheKey); it != cache.end()) {
            // The cache holds weak pointers and so keeps no picture alive by itself. lock() fails
            // once the last holder has let go; the dead entry is then removed and the file is read
            // again.
            if (auto cached = it->second.lock()) return cached;
            cache.erase(it);
        }
    }

    std::vector<std::filesystem::path> candidates;
    std::string ext = relative.extension().string();
    std::string base = (ext == ".png" || ext == ".jpg" || ext == ".jpeg")
                           ? (relative.parent_path() / relative.stem()).string()
                           : relative.string();
    std::vector<std::string> exts = (ext == ".png" || ext == ".jpg" || ext == ".jpeg")
                                        ? std::vector<std::string>{ext}
                                        : std::vector<std::string>{".png", ".jpg"};
    std::vector<std::string> suffixes = ns::Device::current().scale() >= 3
                                            ? std::vector<std::string>{"@3x", "@2x", ""}
                                            : std::vector<std::string>{"@2x", "", "@3x"};
    for (const auto& suffix : suffixes)
        for (const auto& e : exts) candidates.push_back(dir / (base + suffix + e));

    for (const auto& path : candidates) {
        // A candidate that exists but does not decode is passed over like a missing one. The mutex
        // is not held while files are read, so a slow decode does not block lookups of other
        // names.
        auto image = fromFile(path);
        if (!image) continue;
        auto named = image->copy();
        named->m_name = std::string(name);
        std::lock_guard lock(cacheMutex);
        cache[cacheKey] = named;
        return named;
    }
    return nullptr;
}

Image::Ptr Image::solidColor(Color color, Size size, double scale)
{
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    // Rounded up so that a part of a pixel still gets a whole one: 10.3 points at 2x is 20.6, so
    // 21 pixels, and size() then reports 10.5 points.
    double pw = std::ceil(size.width * scale), ph = std::ceil(size.height * scale);
    // Written as a negated test so that NaN is refused as well. It must come before the casts,
    // since converting a double outside int's range is undefined.
    if (!(pw >= 1 && ph >= 1 && pw <= kMaxSide && ph <= kMaxSide)) return nullptr;
    cairo_surface_t* s = newSurface(static_cast<int>(pw), static_cast<int>(ph));
    if (!s) return nullptr;
    cairo_t* cr = cairo_create(s);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_shared<Image>(Key{}, s, scale);
}

// Shares the caller's surface instead of copying it, so drawing into that surface afterwards would
// change the image. The type and format are checked because the pixel code here reads 32-bit ARGB
// from memory.
Image::Ptr Image::fromSurface(cairo_surface_t* surface, double scale)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    if (!dimensionsAllowed(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)))
        return nullptr;
    return std::make_shared<Image>(Key{}, cairo_surface_reference(surface), scale);
}

Image::Ptr Image::scaledToSize(Size size) const
{
    double pw = std::ceil(size.width * m_scale), ph = std::ceil(size.height * m_scale);
    if (!(pw >= 1 && ph >= 1 && pw <= kMaxSide && ph <= kMaxSide)) return nullptr;
    cairo_surface_t* s = newSurface(static_cast<int>(pw), static_cast<int>(ph));
    if (!s) return nullptr;
    cairo_t* cr = cairo_create(s);
    // Each axis gets its own factor, so the proportions follow `size`: 100 x 100 pixels at scale 2
    // put into 30 x 20 points become 60 x 40 pixels, with factors 0.6 and 0.4.
    cairo_scale(cr, pw / m_pixelWidth, ph / m_pixelHeight);
    cairo_set_source_surface(cr, m_surface.get(), 0, 0);
    // Padding repeats the border pixels when the filter samples past the edge; without it the
    // edges would blend with transparency and look faded.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = std::make_shared<Image>(Key{}, s, m_scale);
    image->m_name = m_name;
    return image;
}

// Null for a size that is empty, larger on either side, or equal to the picture's own. One size is
// kept, and asking for another replaces it.
cairo_surface_t* Image::downscaledSurface(int width, int height) const
{
    if (width < 1 || height < 1 || width > m_pixelWidth || height > m_pixelHeight ||
        (width == m_pixelWidth && height == m_pixelHeight))
        return nullptr;
    // Held through the filtering as well, so two threads asking for the same size do the work
    // once, and neither sees the kept surface while it is being replaced.
    std::lock_guard lock(m_downscaledMutex);
    cairo_surface_t* kept = m_downscaled.get();
    if (!kept || cairo_image_surface_get_width(kept) != width || cairo_image_surface_get_height(kept) != height) {
        cairo_surface_t* s = newSurface(width, height);
        if (!s) return nullptr;
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, double(width) / m_pixelWidth, double(height) / m_pixelHeight);
        cairo_set_source_surface(cr, m_surface.get(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        m_downscaled.reset(s);
        kept = s;
    }
    // The extra reference keeps the surface alive for the caller even if another size replaces it
    // here meanwhile. The caller must destroy it.
    return cairo_surface_reference(kept);
}

Image::Ptr Image::resizableWithCapInsets(EdgeInsets caps) const
{
    auto image = copy();
    // Negative, infinite and NaN insets become 0. A NaN left in would also make isStretchable()
    // true, because it compares unequal to everything.
    auto sane = [](double v) { return std::isfinite(v) && v > 0 ? v : 0; };
    image->m_caps = {sane(caps.top), sane(caps.left), sane(caps.bottom), sane(caps.right)};
    return image;
}

Image::Ptr Image::withName(std::string name) const
{
    auto image = copy();
    image->m_name = std::move(name);
    return image;
}

std::optional<std::string> Image::pngData() const
{
    return encodePNG(m_surface.get());
}

std::optional<std::string> Image::jpegData(double quality) const
{
    return encodeJPEG(m_surface.get(), quality);
}

Color Image::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight) return Color::clear();
    cairo_surface_flush(m_surface.get());
    const unsigned char* data = cairo_image_surface_get_data(m_surface.get());
    int stride = cairo_image_surface_get_stride(m_surface.get());
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
    double a = (p >> 24) / 255.0;
    // Avoids dividing by zero below. Otherwise dividing by alpha restores the straight colour: a
    // stored red of 64 at alpha 128 gives 0.5.
    if (a == 0) return Color::clear();
    return {((p >> 16) & 0xFF) / 255.0 / a, ((p >> 8) & 0xFF) / 255.0 / a, (p & 0xFF) / 255.0 / a, a};
}

} // namespace ui
