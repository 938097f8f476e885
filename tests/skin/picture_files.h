// Picture files built by hand for the skin's tests and benchmarks: BMP and
// JPEG files of given pictures, BMP files with headers and pixel data of
// one's choosing, and JPEG files whose header claims another size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace skin_test {

inline QByteArray BmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

inline QByteArray JpegBytes(const QImage& image, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

// The JPEG with the frame size in its start-of-frame header replaced.
inline QByteArray WithJpegSize(QByteArray jpeg, int w, int h) {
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

// The headers of a BMP file of w x h pixels at `bits` per pixel (one
// palette entry below 16 bits), followed by `pixels` as its pixel data.
// compression: 0 none, 1 and 2 run-length coded at 8 and 4 bits.
inline QByteArray BmpFile(int w, int h, int bits, int compression, const QByteArray& pixels) {
    QByteArray b;
    auto u16 = [&b](unsigned v) {
        b.append(static_cast<char>(v & 255));
        b.append(static_cast<char>((v >> 8) & 255));
    };
    auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const unsigned palette = bits < 16 ? 4 : 0;
    const unsigned offset = 14 + 40 + palette;
    b.append("BM");
    u32(offset + static_cast<unsigned>(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<unsigned>(w));
    u32(static_cast<unsigned>(h));
    u16(1);
    u16(static_cast<unsigned>(bits));
    u32(static_cast<unsigned>(compression));
    u32(static_cast<unsigned>(pixels.size()));
    u32(2835);
    u32(2835);
    u32(palette ? 1 : 0);
    u32(0);
    if (palette) u32(0x00FF00FF);
    b.append(pixels);
    return b;
}

}  // namespace skin_test
