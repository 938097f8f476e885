/*
 * Tests key derivation from a pass phrase and the pieces it is built on. It checks the key hash
 * context, whose 256-byte pool, positions and x words are examined after init and update, and the
 * mix cipher's round count. Derive wraps DeriveKey into a vector of the asked size. The tests
 * check fixed answers, that longer keys extend shorter ones, and that at most 256 bytes are ever
 * written. They also check that the starting pool matches the fraction of pi as computed
 * independently by PiFractionByte.
 */
#include "crypto/keyderive.h"

#include "tests/support/hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using test::FromHex;
using test::ToHex;

// The bytes of the text with no terminating zero, so an empty string gives an empty pass phrase.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Derive(const std::vector<uint8_t>& passPhrase, int size) {
    // A size of zero or less gives an empty vector, yet DeriveKey still gets that size; the size
    // test below expects it to write nothing then.
    std::vector<uint8_t> key(static_cast<size_t>(size > 0 ? size : 0));
    DeriveKey(key.data(), size, passPhrase.data(), passPhrase.size());
    return key;
}

// One fixed answer: a label for failures, the pass phrase, the key length asked for, and the
// expected key in hex.
struct KeyVector {
    const char* name;
    std::vector<uint8_t> passPhrase;
    int size;
    const char* key;
};

std::vector<uint8_t> CountingBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    // The values wrap through the cast, so 300 bytes run 0 to 255 and then 0 to 43, longer than
    // the 256-byte pool.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

TEST(DeriveKey, KnownKeys) {
    const KeyVector vectors[] = {
        {"palmyre", Bytes("palmyre"), 16, "BA704CA0BF9C821D010A73F2C9C6E8D8"},
        {"empty", {}, 16, "0BD132AA831C56AC1F92E61084A342D2"},
        {"seven bytes", Bytes("1234567"), 16, "24FC3CDB60455598E1015696707CC139"},
        {"eight bytes", Bytes("12345678"), 16, "B71BCCFC7A8C64AAE7E3B7C6716AD7D6"},
        {"sixteen bytes", Bytes("abcdefghijklmnop"), 16, "D26BCDA5F5F8BBBDEB762F9DE1162C2F"},
        {"32-byte key", Bytes("Secret!1"), 32, "C2ECA0F334CB59874B3AC4DD71A65269777F07704A42BCA8EA8327B53A1C2E0D"},
        {"300 bytes, pool wraps", CountingBytes(300), 16, "8A3BD2092B82E6CD309656451C690379"},
        {"high bytes", FromHex("DC6EEF63F664E980"), 16, "65F2FB5ECA5297F9072BA9E539BBB645"},
    };
    for (const KeyVector& v : vectors) {
        EXPECT_EQ(ToHex(Derive(v.passPhrase, v.size)), v.key) << v.name;
    }
}

TEST(DeriveKey, FirstSixteenBytesDoNotDependOnSizeAskedFor) {
    const auto passPhrase = Bytes("correct horse");
    const auto key16 = Derive(passPhrase, 16);
    for (int size : {1, 16, 17, 32, 100, 256}) {
        const auto key = Derive(passPhrase, size);
        // For size 1 only one byte is compared; from 16 on, the whole 16-byte key must be a prefix
        // of the longer key.
        const size_t common = std::min<size_t>(16, key.size());
        EXPECT_TRUE(std::equal(key.begin(), key.begin() + static_cast<long>(common), key16.begin())) << size;
    }
    EXPECT_EQ(Derive(passPhrase, 16), key16);  // and the same on a second call
}

TEST(DeriveKey, WritesAtMost256BytesAndNothingForSizeZeroOrLess) {
    const auto passPhrase = Bytes("pw");
    for (int size : {-5, 0, 256, 300}) {
        // Filled with 0xEE so that any byte written past the allowed length shows up.
        std::vector<uint8_t> buffer(320, 0xEE);
        DeriveKey(buffer.data(), size, passPhrase.data(), passPhrase.size());
        // Sizes -5 and 0 write nothing, 256 writes all 256 bytes, and 300 is cut to 256, which
        // leaves bytes 256 to 319 as they were.
        const size_t written = size <= 0 ? 0 : std::min(size, 256);
        for (size_t i = written; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 0xEE) << "size " << size << ", byte " << i;
        }
        if (size >= 256) {
            // Even the capped sizes must begin with the same 16 bytes as a plain 16-byte key.
            EXPECT_EQ(ToHex(buffer.data(), 16), ToHex(Derive(passPhrase, 16))) << size;
        }
    }
}

// The fraction of pi from the digit-extraction formula of Bailey, Borwein and
// Plouffe: an independent way to the starting pool.
uint8_t PiFractionByte(int index) {
    // Returns the fraction of the sum over k of 16^(n-k) / (8k + j), the part of the formula for
    // one denominator offset j.
    auto series = [](int n, int j) {
        double sum = 0;
        for (int k = 0; k <= n; ++k) {
            const int denominator = 8 * k + j;
            double power = 1;  // 16^(n-k) mod denominator
            double base = 16;
            // Square-and-multiply reduces every product mod the denominator, so products stay
            // below 4086 squared at index 255 and the doubles stay exact.
            for (int e = n - k; e > 0; e >>= 1) {
                if (e & 1) power = std::fmod(power * base, denominator);
                base = std::fmod(base * base, denominator);
            }
            // Only the fractional part matters, so the whole part is dropped after every term to
            // keep the sum small.
            sum = std::fmod(sum + power / denominator, 1.0);
        }
        // Terms past n carry 16 to a negative power and are added as they are; twenty of them
        // settle far more digits than one byte needs.
        for (int k = n + 1; k <= n + 20; ++k) sum += std::pow(16.0, n - k) / (8 * k + j);
        return sum;
    };
    // Hex digits 2 * index and 2 * index + 1 of the fraction.
    const int n = 2 * index;
    double x = 4 * series(n, 1) - 2 * series(n, 4) - series(n, 5) - series(n, 6);
    // The weighted combination can fall below zero, so the floor brings x back into [0, 1).
    x -= std::floor(x);
    // Index 0 gives x = 0.14159..., and times 256 that is 36.2, so byte 0x24, the first pool byte
    // expected in the test below.
    return static_cast<uint8_t>(std::floor(x * 256));
}

TEST(KeyHash, StartsFromTheFractionOfPi) {
    KeyHashContext context;
    KeyHashInit(context);
    EXPECT_EQ(ToHex(context.pool, 16), "243F6A8885A308D313198A2E03707344");
    for (int i = 0; i < 256; ++i) {
        // All 256 pool bytes must match, not only the 16 spelled out above.
        ASSERT_EQ(context.pool[i], PiFractionByte(i)) << "pool byte " << i;
    }
    EXPECT_EQ(context.poolPosition, 0);
    EXPECT_EQ(context.intakePosition, 0);
    for (uint32_t word : context.x) EXPECT_EQ(word, 0x55555555u);
}

TEST(KeyHash, PoolWrapsAroundAndIntakeStirsEveryEighthByte) {
    KeyHashContext start;
    KeyHashInit(start);
    KeyHashContext context = start;
    const std::vector<uint8_t> ones(257, 0xFF);
    // Seven bytes: the first four fill x[0], and the next three fill the low three bytes of x[1].
    KeyHashUpdate(context, ones.data(), 7);
    EXPECT_EQ(context.intakePosition, 7);
    EXPECT_EQ(context.x[0], 0x55555555u ^ 0xFFFFFFFFu);
    EXPECT_EQ(context.x[1], 0x55555555u ^ 0x00FFFFFFu);
    EXPECT_EQ(context.x[2], 0x55555555u);  // X2 and X3 take no bytes directly
    // 257 bytes in all: the pool position wraps to 257 mod 256 = 1 and the intake position to 257
    // mod 8 = 1.
    KeyHashUpdate(context, ones.data(), 250);
    EXPECT_EQ(context.poolPosition, 1);
    EXPECT_EQ(context.intakePosition, 1);
    EXPECT_EQ(context.pool[0], start.pool[0]);  // byte 256 went into pool byte 0 again
    // Pool byte 1 took one 0xFF, while byte 0 took two, which cancel.
    EXPECT_EQ(context.pool[1], start.pool[1] ^ 0xFF);

    KeyHashContext untouched = start;
    // A count of zero or below must leave every byte of the context as it was.
    KeyHashUpdate(untouched, ones.data(), 0);
    KeyHashUpdate(untouched, ones.data(), -3);
    EXPECT_EQ(std::memcmp(&untouched, &start, sizeof start), 0);
}

TEST(MixCipher, ClampsTheRoundCount) {
    const uint32_t key[4] = {1, 2, 3, 4};
    MixCipherContext context;
    // Asked counts of 0 and -1 become 4, 40 becomes 16, and 4, 8 and 16 stay as asked.
    for (auto [asked, used] : {std::pair{0, 4}, {-1, 4}, {4, 4}, {8, 8}, {16, 16}, {40, 16}}) {
        MixCipherInit(key, context, asked);
        EXPECT_EQ(context.roundCount, used) << asked;
    }
    // All sixteen pairs are set up whatever the round count.
    MixCipherContext four;
    MixCipherContext sixteen;
    MixCipherInit(key, four, 4);
    MixCipherInit(key, sixteen, 16);
    EXPECT_EQ(std::memcmp(four.roundKeys, sixteen.roundKeys, sizeof four.roundKeys), 0);
}

}  // namespace
}  // namespace tarnlok
