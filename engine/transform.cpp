#include "engine/transform.h"

#include "crypto/tripledes.h"
#include "crypto/wipe.h"
#include "engine/batch.h"
#include "engine/digestthread.h"
#include "platform/clock.h"
#include "platform/file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

namespace tarnlok {

namespace {

constexpr const char* kInvalidFormat = "Invalid file format";

// Blocks read, processed and written per system call: 1 MiB.
constexpr int64_t kChunkBlocks = 128 * 1024;

// Between two progress steps the blocks go through the cipher in slices of
// this many (a few ms at the slowest), after each of which the observer's
// KeepAlive is called when kKeepAliveEvery has passed since the last call
// or step.
constexpr int64_t kSliceBlocks = 4096;
constexpr std::chrono::milliseconds kKeepAliveEvery{30};

void FillInitialisationBlock(uint8_t block[8]) {
    // Bytes 0 to 3: the low byte of four tick-count readings in a row.
    for (int i = 0; i < 4; ++i) block[i] = static_cast<uint8_t>(TickCountMs());
    // Bytes 4 to 7 are never read back; random bytes make each file's chain
    // differ even within one millisecond.
    if (!SystemRandomBytes(block + 4, 4)) std::memset(block + 4, 0, 4);
}

// The cipher's state of one call; kept as Wiped<CipherState>, wiped when the
// call ends.
struct CipherState {
    TripleDesContext context;
    uint8_t chain[8];
    uint8_t block[8];
};

// The initialisation block, enciphered and written: the first block of a
// cipher section and the chain value of its first body block.
void WriteInitialisationBlock(const TripleDesContext& context, uint8_t chain[8], Stream& destination) {
    FillInitialisationBlock(chain);
    TripleDesBlock(context, chain);
    destination.Write(chain, 8);
}

// The final block: the `rest` plain bytes (0 to 7) already at the start of
// `block`, zeros after them, their count in the last byte; enciphered and
// written.
void WriteFinalBlock(const TripleDesContext& context, const uint8_t chain[8], uint8_t block[8], size_t rest,
                     Stream& destination) {
    std::memset(block + rest, 0, 8 - rest);
    block[7] = static_cast<uint8_t>(rest);
    TripleDesCbcStep(context, chain, block);
    destination.Write(block, 8);
}

}  // namespace

bool TransformStream(Stream& source, Stream& destination, const uint8_t key[16], bool encrypt,
                     ProgressObserver& observer, FileDigester* plainDigest) {
    observer.ReportProgress(0);
    Wiped<CipherState> state;
    TripleDesContext& context = state->context;
    uint8_t* const chain = state->chain;
    TripleDesInit(key, context, encrypt);

    // Plain bytes reach the digest in file order: here, or through the
    // digest thread of the body's chunks below.
    auto digestPlain = [plainDigest](const uint8_t* bytes, size_t count) {
        if (plainDigest != nullptr) plainDigest->AddToDigest(bytes, count);
    };
    if (plainDigest != nullptr) plainDigest->BeginDigest();

    const uint64_t sourceSize = source.Size();
    int64_t blocks = static_cast<int64_t>(sourceSize / 8);
    source.Seek(0);
    destination.Seek(0);

    if (encrypt) {
        WriteInitialisationBlock(context, chain, destination);
    } else {
        // A short read is not reported here: such a source fails at the final block.
        source.Read(chain, 8);
        blocks -= 1;
    }

    // Body blocks; 64-bit counts, so any file size keeps its ~100 to 200 reports.
    const int64_t count = encrypt ? blocks : blocks - 1;
    const int64_t step = count / 100;
    int64_t threshold = 1;
    observer.ReportProgressMax(step * 100);

    using Clock = std::chrono::steady_clock;
    Clock::time_point keepAliveDue = Clock::now() + kKeepAliveEvery;
    auto reportIfDue = [&](int64_t i) {
        if (i > threshold) {
            observer.ReportProgress(threshold);
            observer.PumpEvents();
            if (observer.CancelRequested()) throw ERunCancelled{};
            threshold += step;
            keepAliveDue = Clock::now() + kKeepAliveEvery;
        }
    };
    auto keepAliveIfDue = [&] {
        const Clock::time_point now = Clock::now();
        if (now < keepAliveDue) return;
        observer.KeepAlive();
        if (observer.CancelRequested()) throw ERunCancelled{};
        keepAliveDue = Clock::now() + kKeepAliveEvery;
    };

    if (count > 0) {
        const int64_t chunkBlocks = std::min(count, kChunkBlocks);
        const size_t chunkBytes = static_cast<size_t>(chunkBlocks) * 8;
        // Beyond one chunk the digest of a chunk runs on a second thread
        // while the next one is read and enciphered or deciphered. Two
        // buffers take turns: while the thread reads one, this thread fills
        // the other. Encryption enciphers a copy, since the thread needs the
        // plain bytes.
        const bool overlap = plainDigest != nullptr && count > chunkBlocks;
        const int buffers = overlap ? (encrypt ? 3 : 2) : 1;
        // Plain text passes through them: wiped before they are freed.
        WipedBuffer memory(chunkBytes * static_cast<size_t>(buffers));
        uint8_t* const cipherBuffer = memory.data() + chunkBytes * static_cast<size_t>(buffers - 1);
        // After the buffers: the thread ends before they are freed.
        std::optional<DigestThread> digestThread;
        if (overlap) {
            try {
                digestThread.emplace(*plainDigest);
            } catch (const std::system_error&) {
                // No thread to be had: the digest goes along on this one.
            }
        }
        auto handToDigest = [&](const uint8_t* bytes, size_t size) {
            if (digestThread) {
                digestThread->Add(bytes, size);
            } else {
                digestPlain(bytes, size);
            }
        };

        int64_t i = 1;  // the next body block, counted from 1
        for (size_t turn = 0; i <= count; turn ^= overlap ? 1 : 0) {
            uint8_t* const buffer = memory.data() + chunkBytes * turn;
            const int64_t wanted = std::min(count - i + 1, chunkBlocks);
            const size_t got = source.Read(buffer, static_cast<size_t>(wanted) * 8);
            const int64_t full = static_cast<int64_t>(got / 8);
            const size_t fullBytes = static_cast<size_t>(full) * 8;
            uint8_t* data = buffer;
            if (encrypt) {
                handToDigest(buffer, fullBytes);
                if (digestThread) {
                    std::memcpy(cipherBuffer, buffer, fullBytes);
                    data = cipherBuffer;
                }
            }
            // Runs of blocks between two reports go through the bulk routine.
            int64_t k = 0;
            while (k < full) {
                reportIfDue(i);
                const int64_t run = threshold >= i ? std::min({full - k, threshold - i + 1, kSliceBlocks}) : 1;
                TripleDesCbcRun(context, chain, data + k * 8, static_cast<size_t>(run));
                k += run;
                i += run;
                keepAliveIfDue();
            }
            if (!encrypt) handToDigest(data, fullBytes);
            destination.Write(data, fullBytes);
            if (full < wanted) {
                reportIfDue(i);
                throw ECipherException(kInvalidFormat);
            }
        }
        // The digester is this thread's again for the final block.
        if (digestThread) digestThread->Wait();
    }

    uint8_t* const block = state->block;
    bool countValid = true;
    if (encrypt) {
        const size_t rest = static_cast<size_t>(sourceSize % 8);
        if (source.Read(block, rest) < rest) throw ECipherException(kInvalidFormat);
        digestPlain(block, rest);
        WriteFinalBlock(context, chain, block, rest, destination);
    } else {
        if (source.Read(block, 8) < 8) throw ECipherException(kInvalidFormat);
        TripleDesCbcStep(context, chain, block);
        // The count of the final block's plain bytes is 0 to 7. Any other
        // value (a wrong key gives one in 248 of 256 cases, damage the rest)
        // gives no plain bytes; the caller tells the two apart.
        const uint8_t kept = block[7];
        if (kept <= 7) {
            digestPlain(block, kept);
            destination.Write(block, kept);
        } else {
            countValid = false;
        }
    }
    if (plainDigest != nullptr) plainDigest->EndDigest();
    return countValid;
}

// The cipher's state, the plain bytes of a block begun, and the buffer that
// whole blocks are enciphered in (a copy: the bytes written are only read).
struct EncipheringStream::State {
    Wiped<CipherState> cipher;
    size_t pending = 0;  // plain bytes of the next block, at the start of cipher->block
    WipedBuffer buffer;
};

EncipheringStream::EncipheringStream(Stream& destination, const uint8_t key[16])
    : destination_(destination), state_(std::make_unique<State>()) {
    TripleDesInit(key, state_->cipher->context, true);
    WriteInitialisationBlock(state_->cipher->context, state_->cipher->chain, destination_);
}

EncipheringStream::~EncipheringStream() = default;

size_t EncipheringStream::Read(void*, size_t) { throw FileError("Stream read error"); }

void EncipheringStream::Seek(uint64_t position) {
    if (position != taken_) throw FileError("Stream write error");
}

void EncipheringStream::Write(const void* buffer, size_t count) {
    if (finished_) throw FileError("Stream write error");
    State& s = *state_;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    taken_ += count;
    // A block begun is completed first.
    if (s.pending > 0) {
        const size_t n = std::min(count, 8 - s.pending);
        std::memcpy(s.cipher->block + s.pending, bytes, n);
        s.pending += n;
        bytes += n;
        count -= n;
        if (s.pending < 8) return;
        TripleDesCbcStep(s.cipher->context, s.cipher->chain, s.cipher->block);
        std::memcpy(s.cipher->chain, s.cipher->block, 8);
        destination_.Write(s.cipher->block, 8);
        s.pending = 0;
    }
    // Whole blocks, a chunk at a time.
    while (count >= 8) {
        const size_t bytesNow = std::min(count / 8, static_cast<size_t>(kChunkBlocks)) * 8;
        s.buffer.Reserve(bytesNow);
        std::memcpy(s.buffer.data(), bytes, bytesNow);
        TripleDesCbcRun(s.cipher->context, s.cipher->chain, s.buffer.data(), bytesNow / 8);
        destination_.Write(s.buffer.data(), bytesNow);
        bytes += bytesNow;
        count -= bytesNow;
    }
    std::memcpy(s.cipher->block, bytes, count);
    s.pending = count;
}

void EncipheringStream::Finish() {
    if (finished_) throw FileError("Stream write error");
    finished_ = true;
    State& s = *state_;
    WriteFinalBlock(s.cipher->context, s.cipher->chain, s.cipher->block, s.pending, destination_);
}

bool FinalCountValid(const uint8_t lastBlocks[16], const uint8_t key[16]) {
    Wiped<CipherState> state;
    TripleDesInit(key, state->context, false);
    std::memcpy(state->chain, lastBlocks, 8);
    std::memcpy(state->block, lastBlocks + 8, 8);
    TripleDesCbcStep(state->context, state->chain, state->block);
    return state->block[7] <= 7;
}

void TransformFile(const std::string& sourcePath, const std::string& destinationPath, const uint8_t key[16],
                   bool encrypt, ProgressObserver& observer) {
    File source = File::Open(sourcePath, File::Access::Read, FileShare::Read);
    File destination = File::CreateNew(destinationPath, FileShare::None);
    TransformStream(source, destination, key, encrypt, observer);
    destination.Close();
    source.Close();
}

}  // namespace tarnlok
