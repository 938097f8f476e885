/*
 * Tests triple-DES in CBC mode: a single CBC step, runs of many blocks (whole, split over calls,
 * and per processor variant), XorBytes, and which variant is chosen. CbcBySteps is the reference
 * that every run is checked against; it moves the chain itself after each TripleDesCbcStep, so the
 * tests also fix that a step leaves the chain alone while a run leaves it at the last cipher
 * block. Where openssl's command line is present (never in the Windows build), its unpadded
 * des-ede-cbc output is a second reference. Random bytes come from mt19937 with fixed seeds, so
 * every run sees the same inputs.
 */
#include "crypto/tripledes.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using test::FromHex;
using test::ToHex;

// Keeps the low byte of each mt19937 draw; mt19937's sequence is fixed by the standard, so a seed
// gives the same bytes everywhere.
std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// One context for each direction of the same key; tests tell them apart by address.
struct Contexts {
    TripleDesContext encrypt;
    TripleDesContext decrypt;
};

Contexts MakeContexts(const std::vector<uint8_t>& key) {
    Contexts c;
    // Every caller here passes 16 bytes, the two-key size that openssl's des-ede-cbc takes with
    // -K.
    TripleDesInit(key.data(), c.encrypt, true);
    TripleDesInit(key.data(), c.decrypt, false);
    return c;
}

// CBC over a whole buffer by single steps, moving the chain on as a caller
// of TripleDesCbcStep does.
std::vector<uint8_t> CbcBySteps(const TripleDesContext& context, const uint8_t iv[8], std::vector<uint8_t> data) {
    // The chain starts as a copy of the IV, so the caller's IV is never changed.
    uint8_t chain[8];
    std::memcpy(chain, iv, 8);
    // A nonzero direction in the first schedule is taken as an encrypting context.
    const bool encrypt = context.schedule1.direction != 0;
    for (size_t at = 0; at < data.size(); at += 8) {
        uint8_t cipher[8];
        // Kept before the step overwrites the block: when decrypting, the next chain value is this
        // cipher text, not the plain text the step leaves.
        std::memcpy(cipher, &data[at], 8);
        TripleDesCbcStep(context, chain, &data[at]);
        // Encrypting, the chain becomes the cipher block just made; decrypting, the cipher block
        // just read. Every caller passes a whole number of 8-byte blocks.
        std::memcpy(chain, encrypt ? &data[at] : cipher, 8);
    }
    return data;
}

TEST(TripleDesCbc, StepKeepsTheChainAndRoundTrips) {
    std::mt19937 random(7);
    const auto key = RandomBytes(random, 16);
    const Contexts c = MakeContexts(key);
    const auto plain = RandomBytes(random, 8);
    const auto chain = RandomBytes(random, 8);
    const std::vector<uint8_t> zero(8, 0);

    auto block = plain;
    auto chainCopy = chain;
    // The step must leave the chain as it found it; moving it on is the caller's work, as in
    // CbcBySteps.
    TripleDesCbcStep(c.encrypt, chainCopy.data(), block.data());
    EXPECT_EQ(chainCopy, chain);
    TripleDesCbcStep(c.decrypt, chainCopy.data(), block.data());
    EXPECT_EQ(chainCopy, chain);
    EXPECT_EQ(block, plain);

    // XOR with a zero chain changes nothing, so in either direction a step must equal the bare
    // block cipher.
    for (const TripleDesContext* context : {&c.encrypt, &c.decrypt}) {
        auto stepped = plain;
        auto direct = plain;
        TripleDesCbcStep(*context, zero.data(), stepped.data());
        TripleDesBlock(*context, direct.data());
        EXPECT_EQ(stepped, direct);
    }
}

TEST(TripleDesCbc, RunGivesTheBytesOfRepeatedSteps) {
    std::mt19937 random(11);
    const Contexts c = MakeContexts(RandomBytes(random, 16));
    // Counts from none to past 64, with several just on and just off 8 and 64.
    for (size_t blocks : {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 64, 67}) {
        const auto iv = RandomBytes(random, 8);
        const auto data = RandomBytes(random, 8 * blocks);
        for (const TripleDesContext* context : {&c.encrypt, &c.decrypt}) {
            const bool encrypt = context == &c.encrypt;
            const auto expected = CbcBySteps(*context, iv.data(), data);
            auto ran = data;
            uint8_t chain[8];
            std::memcpy(chain, iv.data(), 8);
            TripleDesCbcRun(*context, chain, ran.data(), blocks);
            EXPECT_EQ(ToHex(ran), ToHex(expected)) << blocks << " blocks, encrypt " << encrypt;
            // The chain left behind is the last cipher block (or the IV).
            const uint8_t* last = blocks == 0 ? iv.data() : (encrypt ? ran.data() : data.data()) + 8 * (blocks - 1);
            EXPECT_EQ(ToHex(chain, 8), ToHex(last, 8)) << blocks << " blocks, encrypt " << encrypt;
        }
    }
}

TEST(TripleDesCbc, RunSplitOverCallsContinuesTheChain) {
    std::mt19937 random(13);
    const Contexts c = MakeContexts(RandomBytes(random, 16));
    const auto iv = RandomBytes(random, 8);
    const auto data = RandomBytes(random, 8 * 23);
    for (const TripleDesContext* context : {&c.encrypt, &c.decrypt}) {
        const auto expected = CbcBySteps(*context, iv.data(), data);
        auto ran = data;
        uint8_t chain[8];
        std::memcpy(chain, iv.data(), 8);
        size_t done = 0;
        // The parts add up to 23, the whole buffer; the part of 0 must leave both data and chain
        // alone.
        for (size_t part : {5, 1, 0, 9, 8}) {
            TripleDesCbcRun(*context, chain, ran.data() + 8 * done, part);
            done += part;
        }
        EXPECT_EQ(ToHex(ran), ToHex(expected));
    }
}

TEST(XorBytes, EqualsBytewiseXorForEveryTail) {
    std::mt19937 random(17);
    for (size_t count = 0; count <= 11; ++count) {
        const auto src = RandomBytes(random, count + 3);
        auto dest = RandomBytes(random, count + 3);
        auto expected = dest;
        for (size_t i = 0; i < count; ++i) expected[i] ^= src[i];
        // dest is 3 bytes longer than count, so comparing the whole vector also shows that nothing
        // past count is written.
        XorBytes(dest.data() + 0, src.data(), count);
        EXPECT_EQ(dest, expected) << count;
    }
}

// ---- OpenSSL's command line as a peer.

// Whether openssl is there to compare with. The Windows build's tests run
// under wine, without a POSIX shell or this machine's openssl: they compare
// with the step-by-step code alone.
bool HaveOpenssl() {
#ifdef _WIN32
    return false;
#else
    return std::system("command -v openssl >/dev/null 2>&1") == 0;
#endif
}

// Runs openssl enc over `input`; false when openssl is missing or fails.
// Two-key triple-DES may sit in OpenSSL 3's legacy provider, so that is
// tried when the default set of algorithms does not have it.
bool OpensslCbc(bool encrypt, const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
    test::TempDir dir;
    test::WriteAll(dir / "in", std::string(input.begin(), input.end()));
    // -nopad because the input is whole blocks and the output must be exactly as long; -K and -iv
    // take the key and IV in hex.
    const std::string base = std::string("openssl enc") + (encrypt ? " -e" : " -d") +
                             " -des-ede-cbc -nopad -K " + ToHex(key) + " -iv " + ToHex(iv) + " -in '" +
                             (dir / "in") + "' -out '" + (dir / "out") + "' 2>/dev/null";
    for (const char* providers : {"", " -provider legacy -provider default"}) {
        std::string command = base;
        // The providers go right after "openssl enc", e.g. "openssl enc -provider legacy -provider
        // default -d ..."; the first pass inserts nothing and tries the plain command.
        command.insert(std::string("openssl enc").size(), providers);
        if (std::system(command.c_str()) == 0) {
            const std::string read = test::ReadAll(dir / "out");
            output.assign(read.begin(), read.end());
            return true;
        }
    }
    return false;
}

// The decrypt context's run over every variant that runs here: every length
// up to a little more than the largest batch, each at another alignment, and
// the whole buffer split over calls of random sizes, against repeated steps
// and against OpenSSL.
class DecryptVariant : public testing::TestWithParam<CryptoVariant> {};

TEST_P(DecryptVariant, AgreesWithStepsAndOpensslAtEveryLengthAndAlignment) {
    const CryptoVariant variant = GetParam();
    // A variant this processor cannot run is skipped rather than failed.
    if (!CryptoVariantRuns(variant)) GTEST_SKIP() << CryptoVariantName(variant) << " does not run on this processor";
    std::mt19937 random(23);
    constexpr size_t kMostBlocks = 600;
    const auto key = RandomBytes(random, 16);
    const auto iv = RandomBytes(random, 8);
    const auto cipher = RandomBytes(random, 8 * kMostBlocks);
    const Contexts c = MakeContexts(key);
    // Deciphering a prefix gives a prefix of the plain text.
    const auto expected = CbcBySteps(c.decrypt, iv.data(), cipher);
    const bool haveOpenssl = HaveOpenssl();
    std::vector<uint8_t> theirs;
    if (haveOpenssl) {
        // Once openssl is there, its lacking des-ede-cbc fails the test instead of skipping it.
        ASSERT_TRUE(OpensslCbc(false, key, iv, cipher, theirs)) << "openssl has no des-ede-cbc";
        ASSERT_EQ(ToHex(theirs), ToHex(expected));
    }

    std::vector<uint8_t> buffer(8 * kMostBlocks + 64);
    for (size_t blocks = 0; blocks <= kMostBlocks; ++blocks) {
        // The start moves by blocks % 64 bytes, e.g. 9 blocks start 9 bytes in, so the run meets
        // unaligned data; the 64 spare bytes in the buffer leave room for the largest offset.
        uint8_t* data = buffer.data() + blocks % 64;
        std::memcpy(data, cipher.data(), 8 * blocks);
        uint8_t chain[8];
        std::memcpy(chain, iv.data(), 8);
        TripleDesCbcRun(c.decrypt, chain, data, blocks, variant);
        ASSERT_EQ(ToHex(data, 8 * blocks), ToHex(expected.data(), 8 * blocks)) << blocks << " blocks";
        // Decrypting, the chain left behind is the last cipher block read, or the IV for no
        // blocks.
        const uint8_t* last = blocks == 0 ? iv.data() : cipher.data() + 8 * (blocks - 1);
        ASSERT_EQ(ToHex(chain, 8), ToHex(last, 8)) << blocks << " blocks";
    }

    for (int split = 0; split < 20; ++split) {
        auto data = cipher;
        uint8_t chain[8];
        std::memcpy(chain, iv.data(), 8);
        for (size_t done = 0; done < kMostBlocks;) {
            // Parts of 0 to 299 blocks, cut down to what is left, so zero-length calls occur and
            // the loop ends exactly at 600.
            const size_t part = std::min<size_t>(kMostBlocks - done, random() % 300);
            TripleDesCbcRun(c.decrypt, chain, data.data() + 8 * done, part, variant);
            done += part;
        }
        EXPECT_EQ(ToHex(data), ToHex(expected)) << "split " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(TripleDesCbc, DecryptVariant,
                         testing::Values(CryptoVariant::kPortable, CryptoVariant::kAvx2, CryptoVariant::kAvx512),
                         [](const testing::TestParamInfo<CryptoVariant>& info) {
                             // Anything but the two wide variants is named Portable.
                             switch (info.param) {
                                 case CryptoVariant::kAvx2: return "Avx2";
                                 case CryptoVariant::kAvx512: return "Avx512";
                                 default: return "Portable";
                             }
                         });

// ctest runs the suite once more with TARNLOK_CRYPTO_PORTABLE=1.
TEST(CryptoVariant, TheWidestThatRunsUnlessThePortableOneIsForced) {
    // Any value but unset, empty or "0" forces the portable code.
    const char* forced = std::getenv("TARNLOK_CRYPTO_PORTABLE");
    if (forced != nullptr && std::string(forced) != "" && std::string(forced) != "0") {
        EXPECT_EQ(ChosenCryptoVariant(), CryptoVariant::kPortable);
        return;
    }
    // The later variant in the list wins, so the result is AVX-512 when it runs, else AVX2 when
    // that runs, else portable.
    CryptoVariant widest = CryptoVariant::kPortable;
    for (CryptoVariant v : {CryptoVariant::kAvx2, CryptoVariant::kAvx512}) {
        if (CryptoVariantRuns(v)) widest = v;
    }
    EXPECT_EQ(ChosenCryptoVariant(), widest);
}

TEST(TripleDesCbc, AgreesWithOpenssl) {
    if (!HaveOpenssl()) GTEST_SKIP() << "no openssl to compare with";
    std::mt19937 random(19);
    // 1001 blocks make 8008 bytes, far more than one small batch.
    for (size_t blocks : {1, 5, 64, 1001}) {
        const auto key = RandomBytes(random, 16);
        const auto iv = RandomBytes(random, 8);
        const auto plain = RandomBytes(random, 8 * blocks);
        const Contexts c = MakeContexts(key);

        std::vector<uint8_t> theirs;
        ASSERT_TRUE(OpensslCbc(true, key, iv, plain, theirs)) << "openssl has no des-ede-cbc";
        auto ours = plain;
        uint8_t chain[8];
        std::memcpy(chain, iv.data(), 8);
        TripleDesCbcRun(c.encrypt, chain, ours.data(), blocks);
        EXPECT_EQ(ToHex(ours), ToHex(theirs)) << blocks << " blocks";

        std::vector<uint8_t> back;
        // Decrypting our cipher text with openssl closes the loop the other way.
        ASSERT_TRUE(OpensslCbc(false, key, iv, ours, back));
        EXPECT_EQ(back, plain);
        // The encrypting run moved the chain to its last block, so it is set back to the IV before
        // decrypting.
        std::memcpy(chain, iv.data(), 8);
        TripleDesCbcRun(c.decrypt, chain, ours.data(), blocks);
        EXPECT_EQ(ours, plain) << blocks << " blocks";
    }
}

}  // namespace
}  // namespace tarnlok
