// Decoding the skin's pictures; damaged ones read as missing.
#include "skin/model/sPictures.h"
#include "skin_fixtures.h"

#include <gtest/gtest.h>

using namespace tarnlok;

namespace {

// A failed read only marks the test as failed and hands back empty data, so later checks see an
// empty picture rather than stopping.
QByteArray Resource(const char* name) {
    QByteArray data;
    EXPECT_TRUE(ReadPictureFile(skin_test::SourcePath(std::string("resources/forms/skin/") + name), data));
    return data;
}

using skin_test::WithJpegSize;

}  // namespace

TEST(Pictures, DecodesTheBuiltInPicturesTo24Bits) {
    const QImage blue = DecodeJpeg(Resource("BLUE.JPG"));
    EXPECT_EQ(blue.size(), QSize(544, 306));
    // JPEGs decode to three bytes per pixel in B, G, R order.
    EXPECT_EQ(blue.format(), QImage::Format_BGR888);
    // The channels come out as B, G, R: Qt's own reader, converted to that
    // order, gives the same pixels within the decoders' rounding.
    const QImage reference = QImage::fromData(Resource("BLUE.JPG"), "JPG").convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(reference.size(), blue.size());
    // Three points are sampled: the top-left corner, one near the middle of the 544 by 306
    // picture, and the bottom-right pixel at 543,305. Each channel may differ by 2 at most.
    for (const QPoint at : {QPoint(0, 0), QPoint(271, 152), QPoint(543, 305)}) {
        const uchar* ours = blue.constScanLine(at.y()) + 3 * at.x();
        const uchar* theirs = reference.constScanLine(at.y()) + 3 * at.x();
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ours[c], theirs[c], 2) << at.x() << "," << at.y() << " channel " << c;
    }
    const QImage grey = DecodeJpeg(Resource("BKGND.JPG"));
    ASSERT_EQ(grey.size(), QSize(256, 256));
    const uchar* p = grey.constScanLine(100) + 3 * 100;
    // A grey JPEG decodes to three equal channel bytes, not to a single byte per pixel.
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
    int w = 0, h = 0;
    // JpegSize reads the size without decoding the picture.
    EXPECT_TRUE(JpegSize(Resource("BLUE.JPG"), w, h));
    EXPECT_EQ(QSize(w, h), QSize(544, 306));

    const QImage master = DecodeBmp(Resource("MASTER.BMP"));
    EXPECT_EQ(master.size(), QSize(192, 256));
    EXPECT_EQ(master.format(), QImage::Format_BGR888);
}

TEST(Pictures, DamagedPicturesReadAsMissing) {
    const QByteArray jpeg = Resource("BLUE.JPG");
    const QByteArray bmp = Resource("MASTER.BMP");
    // Damage of each kind gives a null image rather than an error: no data, text, half a file,
    // only the first 20 bytes, a declared size of 60000 by 60000, and a width of zero.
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
    // The size check alone turns down the enormous picture, so it is refused before decoding.
    EXPECT_FALSE(JpegSize(WithJpegSize(jpeg, 60000, 60000), w, h));

    QByteArray huge = bmp;
    // In a BMP the width is the little-endian 32-bit field at bytes 18 to 21, so these four bytes
    // make it 0x7F000000.
    huge[18] = '\x00';  // width 0x7F000000
    huge[19] = '\x00';
    huge[20] = '\x00';
    huge[21] = '\x7F';
    // The cases run from no data and a bare "BM" signature through a cut-off header and the huge
    // width to a JPEG given to the BMP decoder.
    const QByteArray bmpCases[] = {QByteArray(), QByteArray("BM"), bmp.left(40), huge, jpeg};
    for (const QByteArray& c : bmpCases) EXPECT_TRUE(DecodeBmp(c).isNull()) << c.size();
}

TEST(Pictures, BmpHeadersAreCheckedBeforeDecoding) {
    using skin_test::BmpFile;
    const QByteArray master = Resource("MASTER.BMP");
    QByteArray offsetPastEnd = master;
    // Bytes 10 to 13 hold the offset of the pixel data; setting the low three to FF FF 0F makes it
    // at least 0x0FFFFF, far past the end of the file.
    offsetPastEnd[10] = '\xFF';
    offsetPastEnd[11] = '\xFF';
    offsetPastEnd[12] = '\x0F';
    struct Case {
        const char* what;
        QByteArray bytes;
        TsHeaderCheck check;
        QSize size;
    };
    // The 16384 by 2048 picture at 24 bits needs 49152 bytes a row, about 100 MB, yet only 900
    // bytes follow. The 20000 by 2 picture carries its full 120000 bytes and is still turned down
    // as too large.
    const Case cases[] = {
        {"whole", master, TsHeaderCheck::Ok, {192, 256}},
        {"pixel data shorter than the header says", BmpFile(16384, 2048, 24, 0, QByteArray(900, '\0')),
         TsHeaderCheck::Damaged, {}},
        {"pixel data past the end", offsetPastEnd, TsHeaderCheck::Damaged, {}},
        {"larger than any picture", BmpFile(20000, 2, 24, 0, QByteArray(120000, '\0')), TsHeaderCheck::TooLarge, {}},
        // Run-length coded: a stream that ends with its end mark is whole,
        // however much of the picture it leaves blank.
        {"coded, end mark", BmpFile(16384, 2048, 8, 1, QByteArray("\x00\x01", 2)), TsHeaderCheck::Ok, {16384, 2048}},
        {"coded, every row ended", BmpFile(3, 2, 8, 1, QByteArray("\x03\x00\x00\x00\x03\x00\x00\x00", 8)),
         TsHeaderCheck::Ok, {3, 2}},
        {"coded, cut off", BmpFile(3, 2, 8, 1, QByteArray("\x03\x00\x00\x00\x03", 5)), TsHeaderCheck::Damaged, {}},
        {"coded, literal run cut off", BmpFile(8, 1, 4, 2, QByteArray("\x00\x08\x12\x34", 4)),
         TsHeaderCheck::Damaged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = -1, h = -1;
        EXPECT_EQ(BmpHeader(c.bytes, w, h), c.check);
        if (c.check == TsHeaderCheck::Ok) EXPECT_EQ(QSize(w, h), c.size);
        else EXPECT_TRUE(DecodeBmp(c.bytes).isNull());
    }
    // A small coded picture decodes to what its stream says: the one palette entry, magenta.
    const QImage coded = DecodeBmp(cases[5].bytes);
    ASSERT_EQ(coded.size(), QSize(3, 2));
    EXPECT_EQ(coded.pixel(2, 1) & 0xFFFFFF, 0xFF00FFu);
}
