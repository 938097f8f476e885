/*
 * Implements Md5FileDigester: DigestFile opens the file for reading while letting others read and
 * write it, then runs DigestStream over a buffered source into digest_. The streaming calls drive
 * the running MD5 context, and EndDigest stores the result where GetDigest reads it.
 */
#include "engine/digester.h"

#include "platform/file.h"

#include <algorithm>
#include <cstring>

namespace tarnlok {

namespace {

// Serves DigestStream's 1024-byte reads from large reads of the file.
class BufferedFileSource : public ByteSource {
public:
    explicit BufferedFileSource(File& file) : file_(file), buffer_(kBufferSize) {}

    // Refills only once the buffer is drained, so a request can return fewer bytes than asked.
    // With 100 bytes left and 1024 asked, it returns 100. A refill that reads nothing returns 0.
    size_t Read(uint8_t* out, size_t count) override {
        if (position_ == filled_) {
            filled_ = file_.Read(buffer_.data(), kBufferSize);
            position_ = 0;
        }
        const size_t n = std::min(count, filled_ - position_);
        std::memcpy(out, buffer_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    static constexpr size_t kBufferSize = 256 * 1024;
    File& file_;
    WipedBuffer buffer_;  // the file's plain contents
    size_t filled_ = 0;
    size_t position_ = 0;
};

}  // namespace

void Md5FileDigester::DigestFile(const std::string& path) {
    File file = File::Open(path, File::Access::Read, FileShare::ReadWrite);
    BufferedFileSource source(file);
    DigestStream(source, *buffer_, digest_);
}

void Md5FileDigester::BeginDigest() { Md5Init(*running_); }

void Md5FileDigester::AddToDigest(const uint8_t* bytes, size_t count) { Md5Update(*running_, bytes, count); }

void Md5FileDigester::EndDigest() { Md5Final(*running_, digest_); }

void Md5FileDigester::GetDigest(uint8_t digest[16]) const { std::memcpy(digest, digest_, sizeof digest_); }

}  // namespace tarnlok
