// JPEG through libjpeg's 6.2 interface, BMP through Qt. libjpeg reports
// fatal errors through error_exit, which must not return: ours jumps back
// into the decoding function, which then gives up on the picture.
#include "skin/model/sPictures.h"
#include "skin/model/sSkinText.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

extern "C" {
#include <jpeglib.h>
}

namespace tarnlok {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

extern "C" void JpegOutputMessage(j_common_ptr) {}

// Everything between setjmp and a possible longjmp lives in plain C
// structures owned by the caller, so nothing with a destructor is skipped.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    bool created = false;
    bool started = false;
};

bool SizeAcceptable(long long w, long long h) {
    return w > 0 && h > 0 && w <= sMaxPictureSide && h <= sMaxPictureSide &&
           w * h <= sMaxPicturePixels;
}

// Reads the header and sets up RGB output. False on any error.
bool JpegBegin(JpegJob& job, const unsigned char* data, unsigned long size) {
    job.cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = JpegErrorExit;
    job.err.pub.output_message = JpegOutputMessage;
    if (setjmp(job.err.jump)) return false;
    jpeg_create_decompress(&job.cinfo);
    job.created = true;
    jpeg_mem_src(&job.cinfo, const_cast<unsigned char*>(data), size);
    if (jpeg_read_header(&job.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    job.cinfo.out_color_space = JCS_RGB;
    return true;
}

bool JpegStart(JpegJob& job) {
    if (setjmp(job.err.jump)) return false;
    if (!jpeg_start_decompress(&job.cinfo)) return false;
    job.started = true;
    return job.cinfo.output_components == 3;
}

// Decodes every row into `bits` (rows of `stride` bytes, RGB order).
bool JpegReadRows(JpegJob& job, unsigned char* bits, long stride) {
    if (setjmp(job.err.jump)) return false;
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
        JSAMPROW row = bits + static_cast<long>(job.cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&job.cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&job.cinfo);
    job.started = false;
    // A truncated or corrupt stream only raises warnings; count it as damaged.
    return job.err.pub.num_warnings == 0;
}

void JpegEnd(JpegJob& job) {
    if (!job.created) return;
    if (setjmp(job.err.jump)) return;
    jpeg_destroy_decompress(&job.cinfo);
    job.created = false;
}

}  // namespace

TsHeaderCheck JpegHeader(const QByteArray& data, int& width, int& height) {
    width = height = 0;
    if (data.isEmpty()) return TsHeaderCheck::Damaged;
    JpegJob job;
    std::memset(&job.cinfo, 0, sizeof job.cinfo);
    const bool ok = JpegBegin(job, reinterpret_cast<const unsigned char*>(data.constData()),
                              static_cast<unsigned long>(data.size()));
    long long w = 0, h = 0;
    if (ok) {
        w = job.cinfo.image_width;
        h = job.cinfo.image_height;
    }
    JpegEnd(job);
    if (!ok || w <= 0 || h <= 0) return TsHeaderCheck::Damaged;
    if (!SizeAcceptable(w, h)) return TsHeaderCheck::TooLarge;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return TsHeaderCheck::Ok;
}

bool JpegSize(const QByteArray& data, int& width, int& height) {
    return JpegHeader(data, width, height) == TsHeaderCheck::Ok;
}

QImage DecodeJpeg(const QByteArray& data) {
    if (data.isEmpty()) return QImage();
    JpegJob job;
    std::memset(&job.cinfo, 0, sizeof job.cinfo);
    QImage image;
    bool ok = JpegBegin(job, reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<unsigned long>(data.size())) &&
              SizeAcceptable(job.cinfo.image_width, job.cinfo.image_height) && JpegStart(job);
    if (ok) {
        image = QImage(static_cast<int>(job.cinfo.output_width),
                       static_cast<int>(job.cinfo.output_height), QImage::Format_BGR888);
        ok = !image.isNull() && JpegReadRows(job, image.bits(), image.bytesPerLine());
    }
    JpegEnd(job);
    if (!ok) return QImage();
    // libjpeg writes R, G, B; the skin's rows are B, G, R. The rows are
    // walked on raw memory, without asking the image anything per pixel.
    const int width = image.width(), height = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar* row = image.bits();
    for (int y = 0; y < height; ++y, row += stride) {
        uchar* const end = row + 3 * static_cast<qsizetype>(width);
        for (uchar* p = row; p != end; p += 3) std::swap(p[0], p[2]);
    }
    return image;
}

QImage To24Bit(const QImage& image) {
    if (image.isNull()) return QImage();
    if (image.format() == QImage::Format_BGR888) return image;
    return image.convertToFormat(QImage::Format_BGR888);
}

namespace {

std::uint32_t U16(const QByteArray& d, qsizetype at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8;
}

std::uint32_t U32(const QByteArray& d, qsizetype at) { return U16(d, at) | U16(d, at + 2) << 16; }

enum : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// Walks a run-length code stream from `at` and says whether it covers the
// picture: it must end with its end mark, or run past the last row, before
// the file ends. Runs and jumps beyond the picture's edges are the
// decoder's to clip.
bool RleStreamComplete(const QByteArray& d, qsizetype at, long long height, bool fourBit) {
    const qsizetype size = d.size();
    long long y = 0;
    while (y < height) {
        if (at + 2 > size) return false;
        const unsigned count = static_cast<unsigned char>(d[at]);
        const unsigned code = static_cast<unsigned char>(d[at + 1]);
        at += 2;
        if (count > 0) continue;  // a run of one value
        if (code == 0) {          // end of the row
            ++y;
        } else if (code == 1) {   // end of the picture
            return true;
        } else if (code == 2) {   // a jump right and down
            if (at + 2 > size) return false;
            y += static_cast<unsigned char>(d[at + 1]);
            at += 2;
        } else {                  // `code` pixels as they are, padded to a whole word
            const qsizetype bytes = fourBit ? (code + 1) / 2 : code;
            at += bytes + (bytes & 1);
            if (at > size) return false;
        }
    }
    return true;
}

}  // namespace

TsHeaderCheck BmpHeader(const QByteArray& d, int& width, int& height) {
    width = height = 0;
    // The smallest BMP file: a 14-byte file header and a 12-byte core header.
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return TsHeaderCheck::Damaged;
    const std::uint32_t offset = U32(d, 10);
    const std::uint32_t headerSize = U32(d, 14);
    long long w = 0, h = 0;
    std::uint32_t bits = 0, compression = kBiRgb;
    if (headerSize == 12) {
        w = U16(d, 18);
        h = U16(d, 20);
        bits = U16(d, 24);
    } else if (headerSize >= 16 && 14 + static_cast<qsizetype>(headerSize) <= d.size() && d.size() >= 30) {
        w = static_cast<std::int32_t>(U32(d, 18));
        h = static_cast<std::int32_t>(U32(d, 22));
        bits = U16(d, 28);
        if (headerSize >= 20) compression = U32(d, 30);
    } else {
        return TsHeaderCheck::Damaged;
    }
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || offset >= static_cast<std::uint32_t>(d.size())) return TsHeaderCheck::Damaged;
    if (!SizeAcceptable(w, h)) return TsHeaderCheck::TooLarge;
    bool complete;
    if (compression == kBiRgb || compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (bits == 0 || bits > 32) return TsHeaderCheck::Damaged;
        const long long rowBytes = (w * bits + 31) / 32 * 4;
        complete = static_cast<long long>(offset) + rowBytes * h <= d.size();
    } else if ((compression == kBiRle8 && bits == 8) || (compression == kBiRle4 && bits == 4)) {
        complete = !topDown && RleStreamComplete(d, offset, h, compression == kBiRle4);
    } else {
        return TsHeaderCheck::Damaged;  // a coding the decoder does not read
    }
    if (!complete) return TsHeaderCheck::Damaged;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return TsHeaderCheck::Ok;
}

QImage DecodeBmp(const QByteArray& data) {
    int w = 0, h = 0;
    if (BmpHeader(data, w, h) != TsHeaderCheck::Ok) return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(w, h)) return QImage();
    return To24Bit(image);
}

bool ReadPictureFile(const std::string& path, QByteArray& data) {
    data.clear();
    std::ifstream in(PathOf(path), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > sMaxPictureFileBytes) return false;
    in.seekg(0);
    data.resize(static_cast<qsizetype>(size));
    if (size > 0 && !in.read(data.data(), size)) {
        data.clear();
        return false;
    }
    return true;
}

}  // namespace tarnlok
