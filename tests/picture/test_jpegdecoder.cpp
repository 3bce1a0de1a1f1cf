/*
 * Holds picture::DecodeJpeg to three kinds of input: the program's own logo, small pictures
 * encoded on the spot by Qt, and damaged bytes. stripes() draws a picture, encode() turns it into
 * JPEG bytes, and near() compares colours with some slack because JPEG is lossy. The logo is also
 * the raw material for several damaged cases: marker() finds its frame header, and copies are
 * patched or cut near that header or in the middle.
 */
#include "picture/jpegdecoder.h"
#include "ui/sysinfologo.h"

#include <QBuffer>
#include <QColor>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A JPEG written by Qt's own writer, to be read back by ours.
QByteArray encode(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 100)) << "Qt can write JPEG here";
    return bytes;
}

QImage stripes(QImage::Format format) {
    QImage image(40, 30, format);
    image.fill(Qt::white);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (y < 10)
                image.setPixelColor(x, y, QColor(200, 30, 30));
            else if (y >= 20)
                image.setPixelColor(x, y, QColor(30, 30, 200));
        }
    }
    return image;
}

// Each channel may be off by at most 12, so 200 against 188 passes and 200 against 187 does not;
// alpha is not compared.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

// The offset of the first marker of a kind, or -1.
qsizetype marker(QByteArrayView jpeg, uchar kind) {
    // Stopping one short keeps i + 1 in range, and an empty view gives -1 at once. The offset
    // returned is that of the 0xFF, so the kind byte sits at +1.
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == kind)
            return i;
    }
    return -1;
}

} // namespace

TEST(JpegDecoder, TheLogoIsABaselineJpegOfSeventyThreeSquare) {
    const QByteArrayView logo = ui::SysInfoLogoJpeg();
    ASSERT_GT(logo.size(), 2);
    EXPECT_GE(marker(logo, 0xC0), 0) << "baseline frame";
    EXPECT_LT(marker(logo, 0xC2), 0) << "no progressive frame";
    const QImage image = picture::DecodeJpeg(logo);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(73, 73));
    // The white corner of the header, the green ground of the mark, the orange field in the letter.
    EXPECT_TRUE(near(image.pixelColor(0, 0), Qt::white))
        << image.pixelColor(0, 0).name().toStdString();
    const QColor ground = image.pixelColor(4, 36);
    EXPECT_GT(ground.green(), ground.red() + 40);
    EXPECT_GT(ground.green(), ground.blue() + 40);
    const QColor field = image.pixelColor(36, 29);
    EXPECT_GT(field.red(), 200);
    EXPECT_LT(field.blue(), 80);
}

TEST(JpegDecoder, ColourAndGreyPicturesComeBackAsTheyWereWritten) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(int(format));
        const QImage original = stripes(format);
        const QImage decoded = picture::DecodeJpeg(encode(original));
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), QSize(40, 30));
        // Both sides are booleans: grey must come back as Grayscale8, colour as anything else.
        EXPECT_EQ(decoded.format() == QImage::Format_Grayscale8,
                  format == QImage::Format_Grayscale8);
        // One point in each band, at rows 5, 15 and 25: about five rows from the edges at 10 and
        // 20, where compression blurs the colours most.
        for (QPoint at : {QPoint(5, 5), QPoint(35, 15), QPoint(20, 25)}) {
            EXPECT_TRUE(near(decoded.pixelColor(at), original.pixelColor(at)))
                << at.x() << ',' << at.y() << ": " << decoded.pixelColor(at).name().toStdString()
                << " for " << original.pixelColor(at).name().toStdString();
        }
    }
}

// Whatever the bytes, libjpeg never gets to end the program: the picture is just empty.
TEST(JpegDecoder, BadBytesGiveNoPicture) {
    const QByteArray logo = ui::SysInfoLogoJpeg().toByteArray();
    const qsizetype frame = marker(logo, 0xC0);
    // The patches below are placed relative to this offset, so the test stops here when no frame
    // header is found.
    ASSERT_GT(frame, 0);
    QByteArray huge = logo; // the frame header claims 60000 x 60000 pixels
    // Counted from the 0xFF of the frame header, the marker and the length take two bytes each and
    // the precision one, so the height starts at +5 and the width at +7, high byte first: 0xEA60
    // is 60000.
    huge[frame + 5] = char(0xEA);
    huge[frame + 6] = char(0x60);
    huge[frame + 7] = char(0xEA);
    huge[frame + 8] = char(0x60);
    QByteArray noFrame = logo;
    noFrame[frame + 1] = char(0xCF); // a frame type no decoder knows
    QByteArray scanHole = logo;
    for (qsizetype i = scanHole.size() / 2; i < scanHole.size() / 2 + 40; ++i)
        scanHole[i] = char(0xFF);

    const std::pair<const char*, QByteArray> cases[] = {
        {"nothing", QByteArray()},
        {"text", "Dette er ingen JPEG-fil"},
        {"only the start mark", QByteArray("\xFF\xD8", 2)},
        {"start mark and noise", QByteArray("\xFF\xD8\xFF\xE0\x00\x10garbage-garbage-garbage")},
        {"cut off in the header", logo.left(frame + 4)},
        {"cut off in the middle", logo.left(logo.size() / 2)},
        {"marks where the picture was", scanHole},
        {"unknown frame type", noFrame},
        {"larger than any picture of ours", huge},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(picture::DecodeJpeg(bytes).isNull());
    }
    EXPECT_FALSE(picture::DecodeJpeg(logo).isNull()) << "the untouched logo still reads";
}
