// Decoding of the skin's pictures. Every decoder returns a 24-bit image
// (QImage::Format_BGR888); a damaged, truncated or oversized picture gives a
// null image, exactly as if the picture were missing.
#pragma once

#include <QByteArray>
#include <QImage>

#include <string>

namespace tarnlok {

// Pictures larger than this in either direction, or with more pixels than
// sMaxPicturePixels, are refused.
constexpr int sMaxPictureSide = 16384;
constexpr long long sMaxPicturePixels = 32LL * 1024 * 1024;
// Picture files larger than this are not read.
constexpr long long sMaxPictureFileBytes = 64LL * 1024 * 1024;

// What a picture file's header says, read without decoding the picture.
enum class TsHeaderCheck { Ok, Damaged, TooLarge };
// Width and height from a JPEG file's header.
TsHeaderCheck JpegHeader(const QByteArray& data, int& width, int& height);
// Width and height from a BMP file's headers. A file whose pixel data lies
// past its end, or is shorter than the headers imply (for run-length coded
// pictures: whose code stream ends before the picture does), is damaged.
TsHeaderCheck BmpHeader(const QByteArray& data, int& width, int& height);

// A complete JPEG file.
QImage DecodeJpeg(const QByteArray& data);
// Width and height from a JPEG file's header; false when the header is
// damaged or the size is refused.
bool JpegSize(const QByteArray& data, int& width, int& height);
// A complete BMP file; null also when BmpHeader finds it damaged.
QImage DecodeBmp(const QByteArray& data);
// Any 24-bit copy of `image` (null stays null).
QImage To24Bit(const QImage& image);

// Reads a whole file of at most sMaxPictureFileBytes; false when it is
// missing, unreadable or too large.
bool ReadPictureFile(const std::string& path, QByteArray& data);

}  // namespace tarnlok
