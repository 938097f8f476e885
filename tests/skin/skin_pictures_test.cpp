// Decoding the skin's pictures; damaged ones read as missing.
#include "skin/sPictures.h"
#include "skin_fixtures.h"

#include <gtest/gtest.h>

using namespace tarnlok;

namespace {

QByteArray Resource(const char* name) {
    QByteArray data;
    EXPECT_TRUE(ReadPictureFile(skin_test::SourcePath(std::string("resources/forms/skin/") + name), data));
    return data;
}

// The JPEG with the frame size in its start-of-frame header replaced.
QByteArray WithJpegSize(QByteArray jpeg, int w, int h) {
    for (qsizetype i = 0; i + 8 < jpeg.size(); ++i) {
        const auto m = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(h >> 8);
            jpeg[i + 6] = static_cast<char>(h & 255);
            jpeg[i + 7] = static_cast<char>(w >> 8);
            jpeg[i + 8] = static_cast<char>(w & 255);
            break;
        }
    }
    return jpeg;
}

}  // namespace

TEST(Pictures, DecodesTheBuiltInPicturesTo24Bits) {
    const QImage blue = DecodeJpeg(Resource("BLUE.JPG"));
    EXPECT_EQ(blue.size(), QSize(544, 306));
    EXPECT_EQ(blue.format(), QImage::Format_BGR888);
    // The channels come out as B, G, R: Qt's own reader, converted to that
    // order, gives the same pixels within the decoders' rounding.
    const QImage reference = QImage::fromData(Resource("BLUE.JPG"), "JPG").convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(reference.size(), blue.size());
    for (const QPoint at : {QPoint(0, 0), QPoint(271, 152), QPoint(543, 305)}) {
        const uchar* ours = blue.constScanLine(at.y()) + 3 * at.x();
        const uchar* theirs = reference.constScanLine(at.y()) + 3 * at.x();
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ours[c], theirs[c], 2) << at.x() << "," << at.y() << " channel " << c;
    }
    const QImage grey = DecodeJpeg(Resource("BKGND.JPG"));
    ASSERT_EQ(grey.size(), QSize(256, 256));
    const uchar* p = grey.constScanLine(100) + 3 * 100;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    int w = 0, h = 0;
    EXPECT_TRUE(JpegSize(Resource("BLUE.JPG"), w, h));
    EXPECT_EQ(QSize(w, h), QSize(544, 306));

    const QImage master = DecodeBmp(Resource("MASTER.BMP"));
    EXPECT_EQ(master.size(), QSize(192, 256));
    EXPECT_EQ(master.format(), QImage::Format_BGR888);
}

TEST(Pictures, DamagedPicturesReadAsMissing) {
    const QByteArray jpeg = Resource("BLUE.JPG");
    const QByteArray bmp = Resource("MASTER.BMP");
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a picture"),
        jpeg.left(jpeg.size() / 2),           // truncated
        jpeg.left(20),                        // header only
        WithJpegSize(jpeg, 60000, 60000),     // enormous
        WithJpegSize(jpeg, 0, 10),
    };
    for (const QByteArray& c : cases) EXPECT_TRUE(DecodeJpeg(c).isNull()) << c.size();
    int w = 0, h = 0;
    EXPECT_FALSE(JpegSize(WithJpegSize(jpeg, 60000, 60000), w, h));

    QByteArray huge = bmp;
    huge[18] = '\x00';  // width 0x7F000000
    huge[19] = '\x00';
    huge[20] = '\x00';
    huge[21] = '\x7F';
    const QByteArray bmpCases[] = {QByteArray(), QByteArray("BM"), bmp.left(40), huge, jpeg};
    for (const QByteArray& c : bmpCases) EXPECT_TRUE(DecodeBmp(c).isNull()) << c.size();
}
