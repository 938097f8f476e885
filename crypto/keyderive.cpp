/*
 * Derives a key from a pass phrase. A 256-byte pool starts as the fraction of pi, computed at
 * build time. Each pass-phrase byte is XORed into the pool, cycling through it, and into four
 * mixing words, which are stirred after every eight bytes. KeyHashFinal pads the intake to a whole
 * stir, keys a small block cipher with the four words, enciphers the pool in place and copies its
 * head out. The calls run in the order KeyHashInit, any number of KeyHashUpdate, then
 * KeyHashFinal; DeriveKey runs all three on a context it wipes.
 */
#include "crypto/keyderive.h"

#include "crypto/bytes.h"
#include "crypto/wipe.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarnlok {
namespace {

// ---- The pool's starting bytes: the fraction of pi, computed at build time.

// A fixed-point number: word 0 the integer part, then kFractionWords words of
// fraction, most significant first. The last words are guard words that soak
// up the rounding of the series.
constexpr int kPoolWords = 256 / 4;
// 64 pool words plus four guard words.
constexpr int kFractionWords = kPoolWords + 4;

struct Fixed {
    uint32_t w[1 + kFractionWords] = {};
};

// Long division from the most significant word down: each remainder becomes the top half of the
// next 64-bit dividend, and the last remainder is dropped, so results truncate.
constexpr void DivideSmall(Fixed& a, uint32_t divisor) {
    uint64_t remainder = 0;
    for (uint32_t& word : a.w) {
        const uint64_t current = (remainder << 32) | word;
        word = static_cast<uint32_t>(current / divisor);
        remainder = current % divisor;
    }
}

// A carry out of word 0 is dropped; the integer parts here stay far below that.
constexpr void MultiplySmall(Fixed& a, uint32_t factor) {
    uint64_t carry = 0;
    for (int i = kFractionWords; i >= 0; --i) {
        const uint64_t current = uint64_t{a.w[i]} * factor + carry;
        a.w[i] = static_cast<uint32_t>(current);
        carry = current >> 32;
    }
}

constexpr void Add(Fixed& a, const Fixed& b) {
    uint64_t carry = 0;
    for (int i = kFractionWords; i >= 0; --i) {
        const uint64_t sum = uint64_t{a.w[i]} + b.w[i] + carry;
        a.w[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
}

constexpr void Subtract(Fixed& a, const Fixed& b) {
    uint64_t borrow = 0;
    for (int i = kFractionWords; i >= 0; --i) {
        const uint64_t difference = uint64_t{a.w[i]} - b.w[i] - borrow;
        a.w[i] = static_cast<uint32_t>(difference);
        // A word that goes below zero wraps in 64 bits, so bit 32 is the borrow: 0 - 1 - 0 gives
        // 2^64 - 1, bit 32 set.
        borrow = (difference >> 32) & 1;
    }
}

constexpr bool IsZero(const Fixed& a) {
    for (uint32_t word : a.w) {
        if (word != 0) return false;
    }
    return true;
}

// arctan(1/x) = 1/x - 1/(3 x^3) + 1/(5 x^5) - ...
constexpr Fixed ArctanOfInverse(uint32_t x) {
    Fixed power;
    power.w[0] = 1;
    DivideSmall(power, x);
    Fixed sum = power;
    // Each pass divides the power by x squared, 1/x to 1/x^3 to 1/x^5; the series stops once that
    // power truncates to zero in every word.
    for (uint32_t k = 1;; ++k) {
        DivideSmall(power, x * x);
        if (IsZero(power)) break;
        Fixed term = power;
        DivideSmall(term, 2 * k + 1);
        // Odd k gives the negative terms: k = 1 subtracts 1/(3 x^3), k = 2 adds 1/(5 x^5).
        if (k % 2 == 1) {
            Subtract(sum, term);
        } else {
            Add(sum, term);
        }
    }
    return sum;
}

// pi = 16 arctan(1/5) - 4 arctan(1/239); the pool is the first 256 bytes of
// its fraction, most significant first (24 3F 6A 88 ...).
constexpr std::array<uint8_t, 256> BuildPiPool() {
    Fixed pi = ArctanOfInverse(5);
    MultiplySmall(pi, 16);
    Fixed second = ArctanOfInverse(239);
    MultiplySmall(second, 4);
    Subtract(pi, second);
    std::array<uint8_t, 256> pool{};
    for (int i = 0; i < kPoolWords; ++i) {
        // Word 0, the integer part, is skipped; each fraction word is split most significant byte
        // first.
        const uint32_t word = pi.w[1 + i];
        pool[4 * i] = static_cast<uint8_t>(word >> 24);
        pool[4 * i + 1] = static_cast<uint8_t>(word >> 16);
        pool[4 * i + 2] = static_cast<uint8_t>(word >> 8);
        pool[4 * i + 3] = static_cast<uint8_t>(word);
    }
    return pool;
}

constexpr std::array<uint8_t, 256> kPiPool = BuildPiPool();
static_assert(kPiPool[0] == 0x24 && kPiPool[1] == 0x3F && kPiPool[2] == 0x6A && kPiPool[3] == 0x88);

constexpr uint32_t kMixKeyConstants[4] = {0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC};

constexpr uint8_t kPadding[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};

// Loads the words in reverse and stores them back forward, so each stir also reverses X0 .. X3.
void Stir(KeyHashContext& context) {
    uint32_t a = context.x[3];
    uint32_t b = context.x[2];
    uint32_t c = context.x[1];
    uint32_t d = context.x[0];
    for (int i = 0; i < 4; ++i) MixWords(a, b, c, d);
    context.x[0] = a;
    context.x[1] = b;
    context.x[2] = c;
    context.x[3] = d;
}

}  // namespace

void MixWords(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    a += d; d += a; a ^= a >> 7;
    b += a; a += b; b ^= b << 13;
    c += b; b += c; c ^= c >> 17;
    d += c; c += d; d ^= d << 9;
    a += d; d += a; a ^= a >> 3;
    b += a; a += b; b ^= b << 7;
    c += b; b += c; c ^= d >> 15;  // D shifted, not C
    d += c; c += d; d ^= d << 11;
}

void MixCipherInit(const uint32_t key[4], MixCipherContext& context, int rounds) {
    // 8 stays 8, 0 gives 4, 20 gives 16, so no round reads past the 16 key pairs.
    context.roundCount = std::max(4, std::min(16, rounds));
    for (int t = 0; t < 4; ++t) {
        const uint32_t k = kMixKeyConstants[t];
        uint32_t a = key[0], b = k, c = key[1], d = k, e = key[2], f = k, g = key[3], h = k;
        for (int i = 0; i < 8; ++i) {
            a ^= b << 11; d += a; b += c;
            b ^= c >> 2;  e += b; c += d;
            c ^= d << 8;  f += c; d += e;
            d ^= e >> 16; g += d; e += f;
            e ^= f << 10; h += e; f += g;
            f ^= g >> 4;  a += f; g += h;
            g ^= h << 8;  b += g; h += a;
            h ^= a >> 9;  c += h; a += b;
        }
        uint32_t* words = context.roundKeys + 8 * t;
        words[0] = a; words[1] = b; words[2] = c; words[3] = d;
        words[4] = e; words[5] = f; words[6] = g; words[7] = h;
    }
}

void MixCipherEncrypt(const MixCipherContext& context, uint8_t block[16]) {
    uint32_t w0 = LoadLittleEndian(block);
    uint32_t w1 = LoadLittleEndian(block + 4);
    uint32_t w2 = LoadLittleEndian(block + 8);
    uint32_t w3 = LoadLittleEndian(block + 12);
    // Round r uses key words 2r and 2r+1; the left half (w0, w1) is mixed with them and XORed into
    // the right half, then the halves swap.
    for (int r = 0; r < context.roundCount; ++r) {
        uint32_t a = w0;
        uint32_t b = context.roundKeys[2 * r];
        uint32_t c = w1;
        uint32_t d = context.roundKeys[2 * r + 1];
        MixWords(a, b, c, d);
        // A exchanged with C and B with D: from here on c, d hold A, B.
        MixWords(c, d, a, b);
        const uint32_t t0 = w2 ^ c ^ d;
        const uint32_t t1 = w3 ^ a ^ b;
        w2 = w0;
        w3 = w1;
        w0 = t0;
        w1 = t1;
    }
    // Storing the right half first takes back the last round's swap.
    StoreLittleEndian(block, w2);
    StoreLittleEndian(block + 4, w3);
    StoreLittleEndian(block + 8, w0);
    StoreLittleEndian(block + 12, w1);
}

void KeyHashInit(KeyHashContext& context) {
    context.poolPosition = 0;
    std::memcpy(context.pool, kPiPool.data(), sizeof context.pool);
    context.intakePosition = 0;
    for (uint32_t& word : context.x) word = 0x55555555;
}

void KeyHashUpdate(KeyHashContext& context, const uint8_t* bytes, long count) {
    for (long i = 0; i < count; ++i) {
        const uint8_t v = bytes[i];
        // The pool wraps after 256 bytes, so a longer pass phrase XORs over its own start.
        context.pool[context.poolPosition] ^= v;
        context.poolPosition = (context.poolPosition + 1) % 256;
        // Only X0 and X1 take bytes, positions 0-3 and 4-7, low byte first; X2 and X3 change only
        // in Stir.
        context.x[context.intakePosition / 4] ^= uint32_t{v} << (8 * (context.intakePosition % 4));
        if (++context.intakePosition == 8) {
            Stir(context);
            context.intakePosition = 0;
        }
    }
}

void KeyHashFinal(KeyHashContext& context, uint8_t* key, int size) {
    // Adds 8 - intakePosition bytes, 0x01 then zeros, so a stir always follows: position 3 adds
    // five, position 0 a full eight. The padding also enters the pool.
    KeyHashUpdate(context, kPadding, 8 - context.intakePosition);
    MixCipherContext cipher;
    WipeOnExit wipeCipher(cipher);  // its round keys come from the pass phrase
    MixCipherInit(context.x, cipher, 8);
    // Sixteen 16-byte blocks cover the whole pool.
    for (int k = 0; k < 16; ++k) MixCipherEncrypt(cipher, context.pool + 16 * k);
    // A size of 0 or less copies nothing; a size above 256 copies 256.
    if (size > 0) std::memcpy(key, context.pool, static_cast<size_t>(std::min(256, size)));
}

void DeriveKey(uint8_t* key, int size, const uint8_t* passPhrase, size_t length) {
    KeyHashContext context;
    WipeOnExit wipeContext(context);  // the pool ends up holding the key
    KeyHashInit(context);
    KeyHashUpdate(context, passPhrase, static_cast<long>(length));
    KeyHashFinal(context, key, size);
}

}  // namespace tarnlok
