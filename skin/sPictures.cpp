// JPEG through libjpeg's 6.2 interface, BMP through Qt. libjpeg reports
// fatal errors through error_exit, which must not return: ours jumps back
// into the decoding function, which then gives up on the picture.
#include "skin/sPictures.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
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

bool JpegSize(const QByteArray& data, int& width, int& height) {
    width = height = 0;
    if (data.isEmpty()) return false;
    JpegJob job;
    std::memset(&job.cinfo, 0, sizeof job.cinfo);
    bool ok = JpegBegin(job, reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<unsigned long>(data.size()));
    if (ok) {
        width = static_cast<int>(job.cinfo.image_width);
        height = static_cast<int>(job.cinfo.image_height);
        ok = SizeAcceptable(width, height);
    }
    JpegEnd(job);
    return ok;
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

QImage DecodeBmp(const QByteArray& data) {
    // The smallest BMP file: a 14-byte file header and a 12-byte core header.
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M') return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    const QSize size = reader.size();
    if (!size.isValid() || !SizeAcceptable(size.width(), size.height())) return QImage();
    QImage image;
    if (!reader.read(&image)) return QImage();
    return To24Bit(image);
}

bool ReadPictureFile(const std::string& path, QByteArray& data) {
    data.clear();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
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
