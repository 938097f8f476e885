#include "engine/transform.h"

#include "crypto/hex.h"
#include "engine/batch.h"
#include "tests/support/digest.h"
#include "tests/support/engine_doubles.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tarnlok {
namespace {

using test::MemoryStream;
using test::RecordingObserver;

constexpr uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                              0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
constexpr uint8_t kOtherKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                   0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};

std::string Transform(const std::string& input, const uint8_t key[16], bool encrypt,
                RecordingObserver* observer = nullptr) {
    MemoryStream source(input);
    MemoryStream destination;
    RecordingObserver ignored;
    TransformStream(source, destination, key, encrypt, observer ? *observer : ignored);
    return destination.data;
}

std::string InvalidFormatMessage(const std::string& section) {
    try {
        Transform(section, kKey, false);
    } catch (const ECipherException& e) {
        return e.what();
    }
    return "(no error)";
}

struct ProgressCase {
    size_t plainSize;
    long long max;
    int pairs;
    long long first;
    long long stride;
};

void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.plainSize << " plain bytes"; }

class TransformProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// The window relies on this exact sequence; both directions report the same.
TEST_P(TransformProgressTest, ReportsInTheDocumentedOrder) {
    const ProgressCase& p = GetParam();
    std::vector<std::string> expected = {"pos 0", "max " + std::to_string(p.max)};
    for (int j = 0; j < p.pairs; ++j) {
        expected.push_back("pos " + std::to_string(p.first + j * p.stride));
        expected.push_back("pump");
    }
    RecordingObserver encrypting;
    const std::string section = Transform(test::RandomBytes(p.plainSize), kKey, true, &encrypting);
    EXPECT_EQ(encrypting.calls, expected);
    RecordingObserver decrypting;
    Transform(section, kKey, false, &decrypting);
    EXPECT_EQ(decrypting.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TransformProgressTest,
                         ::testing::Values(ProgressCase{0, 0, 0, 0, 0},        // no body block
                                           ProgressCase{799, 0, 98, 1, 0},     // c = 99
                                           ProgressCase{800, 100, 99, 1, 1},   // c = 100
                                           ProgressCase{1200, 100, 149, 1, 1}, // c = 150
                                           ProgressCase{8000, 1000, 100, 1, 10}),
                         [](const auto& info) { return "Plain" + std::to_string(info.param.plainSize); });

TEST(TransformTest, RoundTripsEverySizeAcrossBlockAndBufferEdges) {
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 33; ++n) sizes.push_back(n);
    for (size_t n : {799, 800, 65539, 1024 * 1024 - 8, 1024 * 1024 + 13, 3 * 1024 * 1024 + 8}) sizes.push_back(n);
    for (size_t n : sizes) {
        const std::string plain = test::RandomBytes(n, static_cast<uint32_t>(n));
        const std::string section = Transform(plain, kKey, true);
        ASSERT_EQ(section.size(), n / 8 * 8 + 16) << n;
        ASSERT_EQ(Transform(section, kKey, false), plain) << n;
    }
}

// Deciphering under one key into an EncipheringStream under another gives
// the cipher section of the same plain bytes under the second key, however
// the writes cut the bytes (the transform writes whole chunks, then the
// final block's few), and leaves the bytes it was given as they were.
TEST(TransformTest, AnEncipheringStreamTakesDecipheredBytesToANewKey) {
    for (size_t n : {0, 1, 7, 8, 9, 4097, 1024 * 1024 + 13, 3 * 1024 * 1024 + 8}) {
        SCOPED_TRACE(n);
        const std::string plain = test::RandomBytes(n, static_cast<uint32_t>(n));
        const std::string section = Transform(plain, kKey, true);
        MemoryStream source(section);
        MemoryStream destination;
        RecordingObserver observer;
        {
            EncipheringStream rekeyed(destination, kOtherKey);
            EXPECT_TRUE(TransformStream(source, rekeyed, kKey, false, observer));
            rekeyed.Finish();
            EXPECT_EQ(rekeyed.Size(), n);
        }
        ASSERT_EQ(destination.data.size(), section.size());
        EXPECT_NE(destination.data.substr(0, 8), section.substr(0, 8));
        EXPECT_EQ(Transform(destination.data, kOtherKey, false), plain);

        // In pieces of every length from 1 to 13 bytes.
        MemoryStream pieces;
        EncipheringStream direct(pieces, kOtherKey);
        const std::string copy = plain;
        for (size_t at = 0, length = 1; at < plain.size(); at += length, length = length % 13 + 1) {
            direct.Write(copy.data() + at, std::min(length, plain.size() - at));
        }
        direct.Finish();
        EXPECT_EQ(copy, plain);
        EXPECT_EQ(Transform(pieces.data, kOtherKey, false), plain);
        EXPECT_THROW(direct.Write("x", 1), FileError);
    }
}

// The transform over two files by name: the destination is a new file of
// its owner's alone; an existing one is never written over.
TEST(TransformTest, TransformFileMakesANewFileFromAnother) {
    test::TempDir dir;
    const std::string plain = test::RandomBytes(3001);
    test::WriteAll(dir / "plain", plain);
    RecordingObserver observer;
    TransformFile(dir / "plain", dir / "cipher", kKey, true, observer);
    EXPECT_EQ(test::ReadAll(dir / "cipher").size(), 3000u + 16);
    EXPECT_EQ(test::ModeOf(dir / "cipher") & 0777, 0600u);
    TransformFile(dir / "cipher", dir / "back", kKey, false, observer);
    EXPECT_EQ(test::ReadAll(dir / "back"), plain);
    EXPECT_THROW(TransformFile(dir / "plain", dir / "back", kKey, true, observer), FileError);
    EXPECT_EQ(test::ReadAll(dir / "back"), plain);
}

TEST(TransformTest, EachEncryptionStartsFromItsOwnInitialisationBlock) {
    const std::string plain(64, 'a');
    const std::string first = Transform(plain, kKey, true);
    const std::string second = Transform(plain, kKey, true);
    EXPECT_NE(first.substr(0, 8), second.substr(0, 8));
    EXPECT_NE(first.substr(8), second.substr(8));
}

TEST(TransformTest, AWrongKeyCompletesWithAtMostOneBlockOfTail) {
    const std::string plain = test::RandomBytes(1000);
    for (uint32_t seed = 0; seed < 20; ++seed) {
        uint8_t key[16];
        std::memcpy(key, kOtherKey, 16);
        key[0] = static_cast<uint8_t>(seed * 2);  // vary beyond the parity bit
        const std::string output = Transform(Transform(plain, kKey, true), key, false);
        EXPECT_GE(output.size(), 1000u / 8 * 8);
        EXPECT_LE(output.size(), 1000u / 8 * 8 + 8);
    }
}

TEST(TransformTest, ShortCipherSectionsAreInvalid) {
    for (size_t n : {0, 1, 7, 8, 15}) {
        EXPECT_EQ(InvalidFormatMessage(std::string(n, 'x')), "Invalid file format") << n;
    }
}

// A source that says it is longer than it is (a file cut short meanwhile).
TEST(TransformTest, ASourceThatEndsEarlyKeepsWhatWasWritten) {
    struct ShrunkSource : MemoryStream {
        using MemoryStream::MemoryStream;
        uint64_t Size() override { return 8000; }
    } source(test::RandomBytes(4000));
    MemoryStream destination;
    RecordingObserver observer;
    EXPECT_THROW(TransformStream(source, destination, kKey, true, observer), ECipherException);
    EXPECT_EQ(destination.data.size(), 8u + 4000u);
    // Reports up to the block that could not be read: before block 501 with step 10.
    EXPECT_EQ(observer.calls.back(), "pump");
    EXPECT_EQ(observer.calls[observer.calls.size() - 2], "pos 491");
}

TEST(TransformTest, AFailedWriteIsReported) {
    MemoryStream source(test::RandomBytes(10000));
    MemoryStream destination;
    destination.writeLimit = 5000;
    RecordingObserver observer;
    try {
        TransformStream(source, destination, kKey, true, observer);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

std::string DigestTextOf(const FileDigester& digester) {
    uint8_t digest[16];
    digester.GetDigest(digest);
    return BytesToHex(digest, 16);
}

// The digest is made from the bytes the transform itself reads (encrypt) or
// writes (decrypt): a source that changes while it is read still gets the
// digest of exactly what its cipher text holds.
TEST(TransformTest, TheDigestIsOfThePlainBytesTheTransformSaw) {
    MemoryStream source(test::RandomBytes(3 * 1024 * 1024 + 5));
    const std::string original = source.data;
    RecordingObserver observer;
    observer.onPump = [&] { source.data[source.data.size() - 1 - observer.calls.size() % 1000] ^= 0x55; };
    MemoryStream section;
    Md5FileDigester digester;
    TransformStream(source, section, kKey, true, observer, &digester);
    const std::string encryptDigest = DigestTextOf(digester);

    const std::string plain = Transform(section.data, kKey, false);
    ASSERT_NE(plain, original);  // the changes were seen, and went into the cipher text
    EXPECT_EQ(encryptDigest, test::Md5Text(plain));

    MemoryStream cipher(section.data);
    MemoryStream output;
    RecordingObserver ignored;
    TransformStream(cipher, output, kKey, false, ignored, &digester);
    EXPECT_EQ(DigestTextOf(digester), encryptDigest);
    EXPECT_EQ(output.data, plain);
}

// A digester that takes its time over each piece and notes where it ran;
// it can be made to fail at a given piece.
class SlowDigester : public Md5FileDigester {
public:
    void AddToDigest(const uint8_t* bytes, size_t count) override {
        const int call = ++started;
        if (std::this_thread::get_id() != caller) ++elsewhere;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (call == failAt) {
            ++finished;
            throw std::runtime_error("digest failed");
        }
        Md5FileDigester::AddToDigest(bytes, count);
        ++finished;
    }
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> started{0}, finished{0}, elsewhere{0};
    int failAt = -1;
};

enum class Exit { Complete, WriteFails, Cancel, DigestFails, SourceEndsEarly };

// The digest of a long file runs beside the cipher on a second thread; every
// way out of the transform waits for it, so nothing of it runs afterwards.
TEST(TransformTest, TheDigestThreadEndsWithTheTransformHoweverItEnds) {
    const std::string plain = test::RandomBytes(3 * 1024 * 1024 + 5);
    const std::string section = Transform(plain, kKey, true);
    for (bool encrypt : {true, false}) {
        for (Exit exit : {Exit::Complete, Exit::WriteFails, Exit::Cancel, Exit::DigestFails, Exit::SourceEndsEarly}) {
            SCOPED_TRACE(testing::Message() << (encrypt ? "encrypt" : "decrypt") << ", exit " << int(exit));
            struct CutSource : MemoryStream {
                using MemoryStream::MemoryStream;
                uint64_t Size() override { return claimed; }
                uint64_t claimed = 0;
            } source(encrypt ? plain : section);
            source.claimed = source.data.size();
            if (exit == Exit::SourceEndsEarly) source.data.resize(source.data.size() - 1024 * 1024);
            MemoryStream destination;
            if (exit == Exit::WriteFails) destination.writeLimit = 2 * 1024 * 1024 + 100;
            RecordingObserver observer;
            if (exit == Exit::Cancel) observer.onPump = [&] { observer.cancel = observer.calls.size() > 100; };
            SlowDigester digester;
            if (exit == Exit::DigestFails) digester.failAt = 2;

            try {
                TransformStream(source, destination, kKey, encrypt, observer, &digester);
                EXPECT_EQ(exit, Exit::Complete);
            } catch (const FileError&) {
                EXPECT_EQ(exit, Exit::WriteFails);
            } catch (const ERunCancelled&) {
                EXPECT_EQ(exit, Exit::Cancel);
            } catch (const ECipherException&) {
                EXPECT_EQ(exit, Exit::SourceEndsEarly);
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(exit, Exit::DigestFails);
                EXPECT_STREQ(e.what(), "digest failed");
            }
            EXPECT_EQ(digester.finished, digester.started);
            EXPECT_GT(digester.elsewhere, 0);
            if (exit == Exit::Complete) {
                EXPECT_EQ(DigestTextOf(digester), test::Md5Text(plain));
                if (!encrypt) {
                    EXPECT_EQ(destination.data, plain);
                }
            }
        }
    }
}

// Counts are 64-bit: a source of more than 2^31 blocks gets the right maximum.
TEST(TransformTest, SourcesOf16GiBAndMoreKeepTheirCounts) {
    struct HugeSource : MemoryStream {
        uint64_t Size() override { return ((uint64_t{1} << 31) + 100) * 8; }
    } source;
    struct StopAtMax : RecordingObserver {
        void ReportProgressMax(long long max) override {
            RecordingObserver::ReportProgressMax(max);
            throw std::runtime_error("stop");
        }
    } observer;
    MemoryStream destination;
    EXPECT_THROW(TransformStream(source, destination, kKey, true, observer), std::runtime_error);
    EXPECT_EQ(observer.calls.back(), "max 2147483700");  // step 21474837
}

}  // namespace
}  // namespace tarnlok
