// Feeds arbitrary bytes to the picture decoders; the first byte chooses one.
#include "skin/model/sPictures.h"

#include <cstdint>

using namespace tarnlok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // An empty input has no first byte to choose a decoder with, so it is skipped.
    if (size < 1) return 0;
    // The decoders get every byte after the choosing one.
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    int w = 0, h = 0;
    // For example, a first byte of 7 gives 7 % 3 = 1, the size reader.
    switch (data[0] % 3) {
    case 0: {
        const QImage img = DecodeJpeg(bytes);
        // A decoded picture in any other pixel format traps, so the fuzzer reports it as a crash.
        if (!img.isNull() && img.format() != QImage::Format_BGR888) __builtin_trap();
        break;
    }
    case 1:
        JpegSize(bytes, w, h);
        break;
    default: {
        const QImage img = DecodeBmp(bytes);
        if (!img.isNull() && img.format() != QImage::Format_BGR888) __builtin_trap();
        break;
    }
    }
    return 0;
}
