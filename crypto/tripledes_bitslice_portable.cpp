// The bitsliced decryption on plain 64-bit words: 64 blocks at a time.
#include "crypto/tripledes_bitslice.h"


#include <bit>

namespace tarnlok {
namespace {

// Lane type where a plane is a single 64-bit word, so a batch is 64 blocks and Transpose works on
// one 64 x 64 bit matrix.
struct PortableLanes {
    using V = uint64_t;
    static constexpr int kWords = 1;
    static constexpr bool kTernary = false;

    // Reads the 8 bytes as a little-endian word on any host, swapping on big-endian ones, so that
    // bit k means the same block bit that WordBit assumes; Store undoes the swap.
    static V Load(const uint8_t* p) {
        uint64_t v;
        __builtin_memcpy(&v, p, 8);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        return v;
    }
    static void Store(uint8_t* p, V v) {
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        __builtin_memcpy(p, &v, 8);
    }
    static V Broadcast(uint64_t v) { return v; }
    static V And(V a, V b) { return a & b; }
    static V Or(V a, V b) { return a | b; }
    static V Xor(V a, V b) { return a ^ b; }
    // a & ~b, the same operand order as the AVX lanes, whose andnot intrinsics take their
    // arguments swapped.
    static V AndNot(V a, V b) { return a & ~b; }
    static V Not(V a) { return ~a; }
    static V KeyXor(V a, uint64_t key) { return a ^ key; }
    static V ShiftLeft(V a, int s) { return a << s; }
    static V ShiftRight(V a, int s) { return a >> s; }
};

}  // namespace

void BitslicedDecryptPortable(const BitslicedKeys& keys, uint8_t chain[8], uint8_t* data, size_t batches) {
    BitslicedDes<PortableLanes>::Batches(keys, chain, data, batches);
}

}  // namespace tarnlok
