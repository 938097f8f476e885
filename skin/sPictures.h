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

// A complete JPEG file.
QImage DecodeJpeg(const QByteArray& data);
// Width and height from a JPEG file's header; false when the header is damaged.
bool JpegSize(const QByteArray& data, int& width, int& height);
// A complete BMP file.
QImage DecodeBmp(const QByteArray& data);
// Any 24-bit copy of `image` (null stays null).
QImage To24Bit(const QImage& image);

// Reads a whole file of at most sMaxPictureFileBytes; false when it is
// missing, unreadable or too large.
bool ReadPictureFile(const std::string& path, QByteArray& data);

}  // namespace tarnlok
