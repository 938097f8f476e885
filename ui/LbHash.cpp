#include "ui/LbHash.h"

#include "crypto/md5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tarnlok {

namespace {

ComponentRegistration<TLbMD5> registration("TLbMD5");

class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "rb")) {
        if (!file_)
            throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(errno));
    }
    ~FileSource() override { std::fclose(file_); }

    size_t Read(uint8_t* buffer, size_t count) override {
        size_t n = std::fread(buffer, 1, count, file_);
        if (n < count && std::ferror(file_)) throw std::runtime_error("Stream read error");
        return n;
    }

private:
    std::string path_;
    std::FILE* file_;
};

}  // namespace

TLbMD5::TLbMD5(TComponent* owner) : TLbHash(owner) {}

void TLbMD5::DigestFile(const std::string& path) {
    FileSource source(path);
    uint8_t buffer[kDigestReadSize];
    uint8_t digest[16];
    DigestStream(source, buffer, digest);
    std::memcpy(digest_, digest, sizeof digest_);
}

void TLbMD5::GetDigest(uint8_t digest[16]) const { std::memcpy(digest, digest_, sizeof digest_); }

}  // namespace tarnlok
