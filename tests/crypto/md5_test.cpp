#include "crypto/md5.h"

#include "crypto/hex.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

// Serves a byte vector in reads of at most `chunk` bytes (and never more than
// asked for), counting the reads; can be told to fail on a given read.
class VectorSource : public ByteSource {
public:
    explicit VectorSource(std::vector<uint8_t> bytes, size_t chunk = SIZE_MAX, int failOnRead = -1)
        : bytes_(std::move(bytes)), chunk_(chunk), failOnRead_(failOnRead) {}

    size_t Read(uint8_t* buffer, size_t count) override {
        if (reads_++ == failOnRead_) throw std::runtime_error("read failed");
        const size_t n = std::min({count, chunk_, bytes_.size() - position_});
        if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }

    int reads() const { return reads_; }

private:
    std::vector<uint8_t> bytes_;
    size_t chunk_;
    int failOnRead_;
    size_t position_ = 0;
    int reads_ = 0;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Digest(std::vector<uint8_t> bytes, size_t chunk = SIZE_MAX) {
    VectorSource source(std::move(bytes), chunk);
    uint8_t buffer[kDigestReadSize];
    uint8_t digest[16];
    DigestStream(source, buffer, digest);
    return BytesToHex(digest, 16);
}

std::vector<uint8_t> Pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(Md5, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(Digest(Bytes(text)), digest) << '"' << text << '"';
        EXPECT_EQ(Digest(Bytes(text), 1), digest) << '"' << text << "\" a byte at a time";
    }
}

TEST(Md5, AnySplitOfTheInputGivesTheSameDigest) {
    // Lengths around the padding boundaries (55, 56, 64) and the read size.
    std::mt19937 random(1234);
    for (size_t length : {55, 56, 63, 64, 65, 119, 120, 1023, 1025, 5000}) {
        const auto bytes = Pattern(length);
        Md5Context whole;
        Md5Init(whole);
        Md5Update(whole, bytes.data(), bytes.size());
        uint8_t expected[16];
        Md5Final(whole, expected);

        Md5Context pieces;
        Md5Init(pieces);
        for (size_t at = 0; at < length;) {
            const size_t n = std::min<size_t>(length - at, random() % 150);
            Md5Update(pieces, bytes.data() + at, n);
            at += n;
        }
        uint8_t digest[16];
        Md5Final(pieces, digest);
        EXPECT_EQ(BytesToHex(digest, 16), BytesToHex(expected, 16)) << length;
    }
    // Checked with an independent MD5.
    EXPECT_EQ(Digest(Pattern(100000), 777), "59F08777FCD1AA2B8E0C8F892CFAAE09");
}

// Every variant that runs here against the portable one, at lengths around
// the block size and split at random; the final step wipes the context.
TEST(Md5, EveryVariantGivesThePortableDigest) {
    std::mt19937 random(99);
    const auto bytes = Pattern(3000);
    for (CryptoVariant variant : {CryptoVariant::kAvx2, CryptoVariant::kAvx512}) {
        if (!CryptoVariantRuns(variant)) continue;
        for (size_t length = 0; length <= 3000; length += length < 200 ? 1 : 97) {
            Md5Context portable;
            Md5Init(portable);
            Md5Update(portable, bytes.data(), length, CryptoVariant::kPortable);
            uint8_t expected[16];
            Md5Final(portable, expected);

            Md5Context context;
            Md5Init(context);
            for (size_t at = 0; at < length;) {
                const size_t n = std::min<size_t>(length - at, random() % 300);
                Md5Update(context, bytes.data() + at, n, variant);
                at += n;
            }
            uint8_t digest[16];
            Md5Final(context, digest);
            ASSERT_EQ(BytesToHex(digest, 16), BytesToHex(expected, 16))
                << CryptoVariantName(variant) << ", " << length << " bytes";
            const auto* raw = reinterpret_cast<const uint8_t*>(&context);
            ASSERT_TRUE(std::all_of(raw, raw + sizeof context, [](uint8_t b) { return b == 0; }));
        }
    }
}

// The variant that Md5Update runs is one that runs here, and the portable one
// when that is forced (ctest runs the suite once more with
// TARNLOK_CRYPTO_PORTABLE=1); the digests above went through it.
TEST(Md5, TheChosenVariantRunsHereAndFollowsAForcedPortableOne) {
    const CryptoVariant chosen = Md5ChosenVariant();
    EXPECT_TRUE(CryptoVariantRuns(chosen)) << CryptoVariantName(chosen);
    EXPECT_NE(chosen, CryptoVariant::kAvx2);  // AVX2 has no MD5 of its own
    if (ChosenCryptoVariant() == CryptoVariant::kPortable) {
        EXPECT_EQ(chosen, CryptoVariant::kPortable);
    }
}

TEST(DigestStream, ReadsInChunksUntilAReadGivesNothing) {
    VectorSource exact(Pattern(1024));
    uint8_t buffer[kDigestReadSize];
    uint8_t digest[16];
    DigestStream(exact, buffer, digest);
    EXPECT_EQ(exact.reads(), 2);  // 1024 bytes at once, then 0
    EXPECT_EQ(BytesToHex(digest, 16), "A66351D9C8F941B70A02EAF9C41E69C3");

    // A source that delivers less than asked for is read on until it gives 0.
    EXPECT_EQ(Digest(Pattern(1024), 100), "A66351D9C8F941B70A02EAF9C41E69C3");
}

TEST(DigestStream, AFailedReadLeavesTheDigestAlone) {
    for (int failing : {0, 1, 2}) {
        VectorSource source(Pattern(3000), SIZE_MAX, failing);
        uint8_t buffer[kDigestReadSize];
        uint8_t digest[16];
        std::memset(digest, 0xAB, sizeof digest);
        EXPECT_THROW(DigestStream(source, buffer, digest), std::runtime_error);
        EXPECT_EQ(BytesToHex(digest, 16), "ABABABABABABABABABABABABABABABAB") << failing;
    }
}

TEST(BytesToHex, UpperCaseTwoDigitsPerByte) {
    const uint8_t bytes[] = {0x00, 0x0A, 0xAB, 0xFF, 0x10, 0x9C, 0xDE, 0x01};
    EXPECT_EQ(BytesToHex(bytes, 0), "");
    EXPECT_EQ(BytesToHex(bytes, 1), "00");
    EXPECT_EQ(BytesToHex(bytes + 1, 1), "0A");
    EXPECT_EQ(BytesToHex(bytes, 8), "000AABFF109CDE01");
    uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    const std::string text = BytesToHex(all, 256);
    ASSERT_EQ(text.size(), 512u);
    EXPECT_EQ(text.substr(508), "FEFF");
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

}  // namespace
}  // namespace tarnlok
