#include "engine/digestthread.h"

#include "crypto/wipe.h"

#include "platform/threads.h"

namespace tarnlok {

DigestThread::DigestThread(FileDigester& digester) : digester_(digester) {
    // Signals stay with the caller's thread, as before there was a second one.
    thread_ = StartThreadWithoutSignals([this] {
        Run();
        WipeStackBelow();  // the digest's copies of plain text
    });
}

DigestThread::~DigestThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DigestThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return bytes_ != nullptr || stop_; });
        if (bytes_ == nullptr) return;  // stopped while idle
        const uint8_t* bytes = bytes_;
        const size_t count = count_;
        lock.unlock();
        std::exception_ptr error;
        try {
            digester_.AddToDigest(bytes, count);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        bytes_ = nullptr;
        if (error && !error_) error_ = error;
        changed_.notify_all();
    }
}

void DigestThread::WaitIdle(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return bytes_ == nullptr; });
    if (error_) {
        // Nothing more reaches a digester that failed; its digest is void.
        std::exception_ptr error = error_;
        std::rethrow_exception(error);
    }
}

void DigestThread::Add(const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    {
        std::unique_lock lock(mutex_);
        WaitIdle(lock);
        bytes_ = bytes;
        count_ = count;
    }
    changed_.notify_all();
}

void DigestThread::Wait() {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
}

}  // namespace tarnlok
