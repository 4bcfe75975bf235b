/*
 * Checks how pictures are made, encoded, decoded, scaled, stretched and looked up by name. Most
 * tests draw a small picture with known colours, send it through one operation and read single
 * pixels back with a tolerance, so a wrong size, orientation or channel order shows as a wrong
 * colour. Bad input is expected to give an empty result. The lookup test points the process-wide
 * bundle at a folder of its own, and the fixture puts the old path back afterwards.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/base/GraphicsContext.h"
#include "platform/ui/base/Image.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

namespace {

using ui::Color;
using ui::Image;

// The default tolerance is two steps of an 8-bit channel, enough for rounding when a fraction such
// as 0.5 is stored in a byte. Lossy formats pass a wider one.
void expectColor(Color actual, Color expected, double tolerance = 2.0 / 255)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

// A picture with four coloured quadrants, so orientation and scaling show.
Image::Ptr quadrants(double w, double h, double scale = 1)
{
    // The size is in points and the scale multiplies it into pixels. With (10, 6) at scale 1 the
    // seams lie at x = 5 and y = 3, so pixel (9, 0) is green and (0, 5) is blue. The fourth
    // quadrant is half transparent, which lets alpha be checked too.
    return ui::ImageRenderer::render({w, h}, scale, [&](ui::GraphicsContext& ctx) {
        ctx.fillRect({0, 0, w / 2, h / 2}, Color::rgba(1, 0, 0));
        ctx.fillRect({w / 2, 0, w / 2, h / 2}, Color::rgba(0, 1, 0));
        ctx.fillRect({0, h / 2, w / 2, h / 2}, Color::rgba(0, 0, 1));
        ctx.fillRect({w / 2, h / 2, w / 2, h / 2}, Color::rgba(1, 1, 1, 0.5));
    });
}

// PNG chunk checksum, so a doctored header is still well-formed.
std::uint32_t crc32(const std::string& bytes, size_t from, size_t length)
{
    // The register starts with all bits set and is inverted at the end, as PNG requires; leaving
    // out either step gives a checksum that decoders reject. The caller must keep from + length
    // within the string.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + length; ++i) {
        // Where char is signed, a byte such as 0x86 would be sign-extended and disturb the upper
        // 24 bits; the cast prevents that.
        crc ^= static_cast<unsigned char>(bytes[i]);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Saves the main bundle's resources path on construction and restores it on destruction. The
// bundle outlives each test, so a path changed by useResources() would otherwise carry over into
// later ones.
class ImageTest : public test::FolvaneTest {
protected:
    ImageTest() : m_savedResources(ns::Bundle::main().resourcesPath()) {}
    ~ImageTest() override { ns::Bundle::main().setResourcesPath(m_savedResources); }

    // A resources folder of our own with the given files under images/.
    std::filesystem::path useResources()
    {
        // The folders are created before the bundle is pointed at them. The returned path is the
        // images folder, ready for a test to write files into.
        auto dir = ns::Sandbox::dataRoot() / "resources";
        std::filesystem::create_directories(dir / "images");
        ns::Bundle::main().setResourcesPath(dir);
        return dir / "images";
    }

private:
    std::filesystem::path m_savedResources;
};

TEST_F(ImageTest, PngRoundTripKeepsSizeColoursAndAlpha)
{
    auto image = quadrants(10, 6);
    ASSERT_TRUE(image);
    auto png = image->pngData();
    ASSERT_TRUE(png);
    // The bytes are decoded at scale 2, so 10 x 6 pixels become a picture of 5 x 3 points while
    // the pixel counts stay as they were.
    auto back = Image::fromData(*png, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 10);
    EXPECT_EQ(back->pixelHeight(), 6);
    EXPECT_EQ(back->size(), (ui::Size{5, 3}));
    expectColor(back->pixelAt(0, 0), Color::rgba(1, 0, 0));
    expectColor(back->pixelAt(9, 0), Color::rgba(0, 1, 0));
    expectColor(back->pixelAt(0, 5), Color::rgba(0, 0, 1));
    // White at half alpha must come back as full white with alpha 0.5, not as grey: pixelAt() is
    // expected to report colour not multiplied by alpha.
    expectColor(back->pixelAt(9, 5), Color::rgba(1, 1, 1, 0.5));
    // Valid columns are 0 to 9, so x = 10 is just past the edge and is expected to read as clear.
    expectColor(back->pixelAt(10, 0), Color::clear());
}

TEST_F(ImageTest, PngRoundTripOfAnOpaquePictureKeepsItsChannelsInOrder)
{
    // Opaque pictures are written from the surface's own pixels: the channels must not
    // trade places on the way.
    for (const std::uint32_t rgb : {0x3366CCu, 0xCC6633u, 0x00FF80u}) {
        // 0x3366CC and 0xCC6633 are each other with red and blue swapped, so a swap turns red from
        // 51 into 204, far beyond the tolerance.
        auto image = Image::solidColor(Color::hex(rgb), {7, 3});
        ASSERT_TRUE(image);
        auto png = image->pngData();
        ASSERT_TRUE(png);
        auto back = Image::fromData(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixelWidth(), image->pixelWidth());
        expectColor(back->pixelAt(image->pixelWidth() - 1, image->pixelHeight() - 1), Color::hex(rgb));
    }
}

TEST_F(ImageTest, JpegRoundTripKeepsSizeAndApproximateColour)
{
    auto image = Image::solidColor(Color::hex(0x3366CC), {16, 8});
    ASSERT_TRUE(image);
    auto jpeg = image->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    // A JPEG stream begins with the byte 0xFF. Without the cast a signed char would compare as -1
    // and never equal 255.
    EXPECT_EQ(static_cast<unsigned char>((*jpeg)[0]), 0xFF);
    auto back = Image::fromData(*jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 16);
    EXPECT_EQ(back->pixelHeight(), 8);
    // JPEG is lossy even on a flat colour, hence six steps of tolerance instead of two.
    expectColor(back->pixelAt(8, 4), Color::hex(0x3366CC), 6.0 / 255);
}

// A 4x4 CMYK JPEG of one colour, as print workflows save covers (libjpeg marks it as
// Adobe CMYK, where 255 means no ink).
std::string cmykJpeg(unsigned char c, unsigned char m, unsigned char y, unsigned char k)
{
    // The error manager is a local that info.err points to, so it must live until the compressor
    // is destroyed.
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself and enlarges it as needed. It belongs to
    // this function, which has to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 4, info.image_height = 4, info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so that must be set first. They also reset the
    // quantisation tables, so the quality has to follow them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row;
    for (int x = 0; x < 4; ++x) row.insert(row.end(), {c, m, y, k});
    // jpeg_write_scanlines() advances next_scanline, which ends the loop after four passes. The
    // same 16-byte row serves for every line.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only after jpeg_finish_compress(). The bytes are copied out before
    // the buffer is freed.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

TEST_F(ImageTest, CmykJpegDecodesToItsColour)
{
    // With 255 meaning no ink, only green is absorbed, which leaves red and blue. A decoder that
    // took 255 as full ink would see cyan, yellow and black at full strength and return black.
    auto image = Image::fromData(cmykJpeg(255, 0, 255, 255)); // magenta ink only
    ASSERT_TRUE(image);
    expectColor(image->pixelAt(1, 1), Color::rgba(1, 0, 1), 6.0 / 255);
}

TEST_F(ImageTest, JpegQualityChangesSize)
{
    // Noise-like content, so quality matters.
    auto image = ui::ImageRenderer::render({64, 64}, 1, [](ui::GraphicsContext& ctx) {
        // Neighbouring 2 x 2 blocks differ sharply: x = 8 gives red 56/64 and x = 10 gives 6/64. A
        // flat picture would compress to nearly the same size at either quality.
        for (int y = 0; y < 64; y += 2)
            for (int x = 0; x < 64; x += 2)
                ctx.fillRect({double(x), double(y), 2, 2}, Color::rgba((x * 7 % 64) / 64.0, (y * 13 % 64) / 64.0, ((x + y) % 5) / 5.0));
    });
    ASSERT_TRUE(image);
    auto low = image->jpegData(0.1), high = image->jpegData(1.0);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
    // Out-of-range qualities are clamped, not refused.
    EXPECT_TRUE(image->jpegData(-3));
    EXPECT_TRUE(image->jpegData(7));
}

TEST_F(ImageTest, CorruptOrAbsurdBytesGiveNothing)
{
    auto png = *quadrants(8, 8)->pngData();
    auto jpeg = *Image::solidColor(Color::black(), {8, 8})->jpegData(0.5);
    // PNG header claiming 100000 x 100000 pixels.
    std::string hugePng = png;
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, both big-endian; 100000
    // is 0x000186A0.
    hugePng[16] = 0, hugePng[17] = 1, hugePng[18] = char(0x86), hugePng[19] = char(0xA0);
    hugePng[20] = 0, hugePng[21] = 1, hugePng[22] = char(0x86), hugePng[23] = char(0xA0);
    std::uint32_t crc = crc32(hugePng, 12, 17); // "IHDR" and its 13 bytes
    // The checksum follows the header data at bytes 29 to 32, highest byte first. It is computed
    // after the size was changed; with the old one the picture could be refused for its checksum
    // and the size would go untested.
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    const std::string cases[] = {
        "",
        "not an image at all",
        png.substr(0, 8),                 // signature only
        png.substr(0, png.size() / 2),    // cut in the middle
        hugePng,                          // well-formed header, absurd size
        jpeg.substr(0, 3),                // JPEG signature only
        jpeg.substr(0, 20),               // header cut short
        std::string("\xFF\xD8\xFF") + std::string(200, '\x01'),
    };
    for (const auto& bytes : cases) EXPECT_FALSE(Image::fromData(bytes)) << "bytes of size " << bytes.size();

    EXPECT_FALSE(Image::fromFile("/nonexistent/picture.png"));
    EXPECT_FALSE(Image::solidColor(Color::black(), {0, 10}));
    EXPECT_FALSE(Image::solidColor(Color::black(), {100000, 100000}));
    EXPECT_FALSE(ui::ImageRenderer::render({100000, 10}, 1, nullptr));
}

TEST_F(ImageTest, SolidColourAndScaling)
{
    auto image = Image::solidColor(Color::rgba(0, 0.5, 1, 0.8), {3, 2}, 2);
    ASSERT_TRUE(image);
    // 3 x 2 points at scale 2 make 6 x 4 pixels, so (5, 3) below is the last pixel.
    EXPECT_EQ(image->pixelWidth(), 6);
    EXPECT_EQ(image->pixelHeight(), 4);
    EXPECT_EQ(image->size(), (ui::Size{3, 2}));
    expectColor(image->pixelAt(5, 3), Color::rgba(0, 0.5, 1, 0.8));

    // The width grows four times and the height twice, which moves the seams to x = 20 and y = 10.
    // The samples stay near the corners, away from pixels blended at the seams.
    auto scaled = quadrants(10, 10)->scaledToSize({40, 20});
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->pixelWidth(), 40);
    EXPECT_EQ(scaled->pixelHeight(), 20);
    expectColor(scaled->pixelAt(2, 2), Color::rgba(1, 0, 0));
    expectColor(scaled->pixelAt(37, 2), Color::rgba(0, 1, 0));
    expectColor(scaled->pixelAt(2, 17), Color::rgba(0, 0, 1));
    EXPECT_FALSE(scaled->scaledToSize({0, 5}));
}

TEST_F(ImageTest, StretchableImageKeepsCapsAndStretchesMiddle)
{
    // 10x10: a 3-point red frame around a blue middle.
    auto frame = ui::ImageRenderer::render({10, 10}, 1, [](ui::GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 10, 10}, Color::rgba(1, 0, 0));
        ctx.fillRect({3, 3, 4, 4}, Color::rgba(0, 0, 1));
    });
    // The result is a separate picture; the checks below expect the source frame to remain an
    // ordinary one.
    auto stretchable = frame->resizableWithCapInsets({3, 3, 3, 3});
    ASSERT_TRUE(stretchable);
    EXPECT_TRUE(stretchable->isStretchable());
    EXPECT_FALSE(frame->isStretchable());

    auto drawn = ui::ImageRenderer::render({40, 20}, 1, [&](ui::GraphicsContext& ctx) {
        ctx.drawImage(*stretchable, {0, 0, 40, 20});
    });
    ASSERT_TRUE(drawn);
    // The caps stay 3 points wide at every edge; the middle is blue all the way.
    expectColor(drawn->pixelAt(1, 10), Color::rgba(1, 0, 0));
    expectColor(drawn->pixelAt(38, 10), Color::rgba(1, 0, 0));
    expectColor(drawn->pixelAt(20, 1), Color::rgba(1, 0, 0));
    expectColor(drawn->pixelAt(20, 18), Color::rgba(1, 0, 0));
    // The blue 4 x 4 middle has to fill x 3 to 37 and y 3 to 17, so columns 4 and 35 lie just
    // inside it.
    expectColor(drawn->pixelAt(4, 10), Color::rgba(0, 0, 1));
    expectColor(drawn->pixelAt(35, 10), Color::rgba(0, 0, 1));
    expectColor(drawn->pixelAt(20, 4), Color::rgba(0, 0, 1));

    // Without caps the frame scales with the picture: 12 red pixels at the left.
    auto plain = ui::ImageRenderer::render({40, 20}, 1, [&](ui::GraphicsContext& ctx) {
        ctx.drawImage(*frame, {0, 0, 40, 20});
    });
    // Column 8 tells the two ways of drawing apart: it is red here, but would be blue if the caps
    // had stayed 3 points wide.
    expectColor(plain->pixelAt(8, 10), Color::rgba(1, 0, 0));

    // A destination smaller than both caps shrinks them in proportion, without
    // drawing outside it.
    auto small = ui::ImageRenderer::render({10, 10}, 1, [&](ui::GraphicsContext& ctx) {
        ctx.drawImage(*stretchable, {0, 0, 4, 4});
    });
    // Caps of 3 + 3 points must share 4, so each shrinks to 2 and no middle remains. Pixel (5, 5)
    // lies outside the destination and stays clear.
    expectColor(small->pixelAt(1, 1), Color::rgba(1, 0, 0));
    expectColor(small->pixelAt(5, 5), Color::clear());
}

TEST_F(ImageTest, ImageNamedPrefersTheScreenScaleAndRemembersTheName)
{
    auto images = useResources();
    // The two dot files differ in colour as well as in size, so the pixel check further down shows
    // which one was loaded.
    ASSERT_TRUE(ns::writeFileAtomically(images / "dot.png", *Image::solidColor(Color::rgba(1, 0, 0), {4, 4})->pngData()));
    ASSERT_TRUE(ns::writeFileAtomically(images / "dot@2x.png", *Image::solidColor(Color::rgba(0, 1, 0), {8, 8})->pngData()));
    ASSERT_TRUE(ns::writeFileAtomically(images / "photo.jpg", *Image::solidColor(Color::white(), {6, 3})->jpegData(0.8)));
    ASSERT_TRUE(ns::writeFileAtomically(images / "broken.png", "garbage"));

    auto dot = Image::imageNamed("dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->name(), "dot");
    EXPECT_EQ(dot->scale(), 2);
    // 8 x 8 pixels at scale 2 measure 4 x 4 points, the same size in a layout as the plain file.
    EXPECT_EQ(dot->size(), (ui::Size{4, 4}));
    expectColor(dot->pixelAt(0, 0), Color::rgba(0, 1, 0));
    EXPECT_EQ(Image::imageNamed("dot"), dot); // shared while held

    // There is no photo.png and no @2x file, so the bare name has to find the .jpg, and 6 x 3
    // pixels stay 6 x 3 points.
    auto photo = Image::imageNamed("photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), (ui::Size{6, 3}));
    auto explicitExt = Image::imageNamed("photo.jpg");
    ASSERT_TRUE(explicitExt);
    EXPECT_EQ(explicitExt->name(), "photo.jpg");

    // None of these may yield a picture: an empty name, an absent file, a file that does not
    // decode, and two names that are paths. Seen from the resources folder, the relative one even
    // leads back to the existing dot picture.
    for (const char* name : {"", "missing", "broken", "../resources/images/dot", "/etc/passwd"})
        EXPECT_FALSE(Image::imageNamed(name)) << name;

    // Derived images keep the name; withName replaces it.
    EXPECT_EQ(dot->resizableWithCapInsets({1, 1, 1, 1})->name(), "dot");
    EXPECT_EQ(dot->withName("badge")->name(), "badge");
}

} // namespace
