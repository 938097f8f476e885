// A second thread that feeds buffers to a FileDigester, one at a time, so
// that the digest of one buffer overlaps with the work on the next.
#pragma once

#include "engine/digester.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace tarnlok {

// The caller owns the buffers and hands them over in file order. A buffer
// handed over with Add is read by the thread until the next Add or Wait
// returns; the caller must neither change nor free it before then. Two
// buffers used in turn therefore keep the thread busy while the caller fills
// the other one.
//
// The thread calls only the digester's AddToDigest, never two calls at once
// and always between the caller's BeginDigest and EndDigest (which stay on
// the caller's thread). A digester that throws there has its exception
// raised again by the next Add or Wait.
class DigestThread {
public:
    explicit DigestThread(FileDigester& digester);
    // Lets the thread finish the buffer in hand, then ends it: nothing of it
    // runs once the destructor returns, however the caller's work ended.
    ~DigestThread();
    DigestThread(const DigestThread&) = delete;
    DigestThread& operator=(const DigestThread&) = delete;

    // Waits until the previous buffer is digested, then hands this one over
    // and returns at once.
    void Add(const uint8_t* bytes, size_t count);
    // Waits until the buffer in hand is digested; the caller may then use the
    // digester on its own thread again.
    void Wait();

private:
    void Run();
    void WaitIdle(std::unique_lock<std::mutex>& lock);

    FileDigester& digester_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const uint8_t* bytes_ = nullptr;  // the buffer in hand; null when idle
    size_t count_ = 0;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace tarnlok
