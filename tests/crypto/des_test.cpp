/*
 * Checks single DES and two-key triple DES against known answers. CheckDes builds an encrypt and a
 * decrypt schedule from one key. It enciphers the plain block in place, then deciphers the result,
 * so each case tests both directions. The variable-plaintext and variable-key tests build their
 * inputs with SingleBit and take the expected ciphers from tables indexed in step. TripleDes runs
 * one direction under a 16-byte key, and the last tests compare it with published vectors, with
 * single DES, and with itself under flipped parity bits.
 */
#include "crypto/tripledes.h"
#include "tests/crypto/des_kat_tables.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using test::DesCase;
using test::FromHex;
using test::ToHex;

// Enciphers and deciphers one case with single DES; returns "" on success,
// otherwise what went wrong.
std::string CheckDes(const DesCase& c) {
    const auto key = FromHex(c.key);
    DesKeySchedule encrypt;
    DesKeySchedule decrypt;
    // The last argument picks the direction: true builds an enciphering schedule and false a
    // deciphering one, as ScheduleLayout confirms through the direction field.
    DesInitSchedule(key.data(), encrypt, true);
    DesInitSchedule(key.data(), decrypt, false);
    auto block = FromHex(c.plain);
    DesBlock(encrypt, block.data());
    if (ToHex(block) != c.cipher) return "enciphered to " + ToHex(block);
    // Deciphers the ciphertext just produced, in place, so a pass needs both schedules to agree.
    DesBlock(decrypt, block.data());
    if (ToHex(block) != c.plain) return "deciphered to " + ToHex(block);
    return "";
}

// Hex of an eight-byte block with only one bit set, counting from the top bit of the first byte:
// bit 9 gives byte 1 = 0x80 >> 1 = 0x40, so 0040000000000000.
std::string SingleBit(int bit) {
    std::vector<uint8_t> bytes(8, 0);
    bytes[bit / 8] = static_cast<uint8_t>(0x80 >> (bit % 8));
    return ToHex(bytes);
}

TEST(Des, VariablePlaintextKnownAnswers) {
    for (int bit = 0; bit < 64; ++bit) {
        const std::string plain = SingleBit(bit);
        // Every key byte is 01, so the key has only its parity bits set; the expected cipher for
        // bit n sits at table index n.
        const DesCase c{"0101010101010101", plain.c_str(), test::kVariablePlaintextCiphers[bit]};
        EXPECT_EQ(CheckDes(c), "") << "plain text bit " << bit + 1;
    }
}

TEST(Des, VariableKeyKnownAnswers) {
    // Advances only for the 56 bits that are kept, so the table has one entry per non-parity key
    // bit.
    int index = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (bit % 8 == 7) continue;  // parity bits are not varied
        auto key = FromHex(SingleBit(bit));
        for (auto& byte : key) {
            // Bytes left at zero become 01, so every byte has exactly one bit set and odd parity:
            // bit 0 gives 8001010101010101.
            if (byte == 0) byte = 0x01;
        }
        const std::string keyText = ToHex(key);
        const DesCase c{keyText.c_str(), "0000000000000000", test::kVariableKeyCiphers[index++]};
        EXPECT_EQ(CheckDes(c), "") << "key " << keyText;
    }
}

TEST(Des, PermutationAndSubstitutionKnownAnswers) {
    for (const DesCase& c : test::kPermutationCases) EXPECT_EQ(CheckDes(c), "") << "key " << c.key;
    for (const DesCase& c : test::kSubstitutionCases) EXPECT_EQ(CheckDes(c), "") << "key " << c.key;
}

TEST(Des, ScheduleLayout) {
    // Round key 1 of key 133457799BBCDFF1 is 000110 110000 001011 101111
    // 111111 000111 000001 110010: g1, g3, g5, g7 in the first word, g2, g4,
    // g6, g8 in the second. A decrypt schedule holds the pairs backwards.
    const auto key = FromHex("133457799BBCDFF1");
    DesKeySchedule encrypt;
    DesKeySchedule decrypt;
    DesInitSchedule(key.data(), encrypt, true);
    DesInitSchedule(key.data(), decrypt, false);
    // Each six-bit group sits in the low bits of its own byte, g1 in the top byte: 0x06 is 000110
    // and 0x0B is 001011.
    EXPECT_EQ(encrypt.roundKeys[0], 0x060B3F01u);
    EXPECT_EQ(encrypt.roundKeys[1], 0x302F0732u);
    EXPECT_EQ(encrypt.direction, 1);
    EXPECT_EQ(decrypt.direction, 0);
    // Sixteen two-word pairs: decrypt pair p equals encrypt pair 15 - p, so decrypt pair 0 takes
    // encrypt words 30 and 31.
    for (int pair = 0; pair < 16; ++pair) {
        EXPECT_EQ(decrypt.roundKeys[2 * pair], encrypt.roundKeys[30 - 2 * pair]);
        EXPECT_EQ(decrypt.roundKeys[2 * pair + 1], encrypt.roundKeys[31 - 2 * pair]);
    }
}

// Builds a triple-DES context from the whole hex key in the given direction, transforms one block
// in place and returns it as hex.
std::string TripleDes(const std::string& keyHex, const std::string& blockHex, bool encrypt) {
    const auto key = FromHex(keyHex);
    TripleDesContext context;
    TripleDesInit(key.data(), context, encrypt);
    auto block = FromHex(blockHex);
    TripleDesBlock(context, block.data());
    return ToHex(block);
}

TEST(TripleDes, TwoKeyVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // Two-key triple-DES (K3 = K1): the widely published 0123...E7 vector,
    // the others checked against OpenSSL's des-ede.
    const Case cases[] = {
        {"0123456789ABCDEFFEDCBA9876543210", "0123456789ABCDE7", "7F1D0A77826B8AFF"},
        {"0123456789ABCDEFFEDCBA9876543210", "0000000000000000", "08D7B4FB629D0885"},
        {"0123456789ABCDEF23456789ABCDEF01", "5468652071756663", "C44862F70CF2FBDC"},
        {"7CA110454A1A6E570131D9619DC1376E", "01A1D6D039776742", "B76FAB4FBDBDB767"},
        {"FFFFFFFFFFFFFFFF0000000000000000", "FFFFFFFFFFFFFFFF", "6D6A4A644C7B8C91"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TripleDes(c.key, c.plain, true), c.cipher) << c.key;
        // Deciphering the expected cipher must give the plain text back, so every vector checks
        // both directions.
        EXPECT_EQ(TripleDes(c.key, c.cipher, false), c.plain) << c.key;
    }
}

TEST(TripleDes, EqualHalvesGiveSingleDes) {
    for (const DesCase& c : test::kSubstitutionCases) {
        // With both halves equal, encrypting, decrypting and encrypting again under one key
        // collapse to a single encryption, so the single-DES answers must hold.
        const std::string key = std::string(c.key) + c.key;
        EXPECT_EQ(TripleDes(key, c.plain, true), c.cipher);
        EXPECT_EQ(TripleDes(key, c.cipher, false), c.plain);
    }
}

TEST(TripleDes, ParityBitsAreIgnored) {
    const std::string key = "0123456789ABCDEFFEDCBA9876543210";
    const std::string plain = "4E6F772069732074";
    const std::string expected = TripleDes(key, plain, true);
    for (size_t i = 0; i < 16; ++i) {
        auto flipped = FromHex(key);
        // Flips the low bit of one key byte at a time, all sixteen bytes in turn; each is a parity
        // bit, so the cipher must not change.
        flipped[i] ^= 1;
        EXPECT_EQ(TripleDes(ToHex(flipped), plain, true), expected) << "key byte " << i;
    }
}

}  // namespace
}  // namespace tarnlok
