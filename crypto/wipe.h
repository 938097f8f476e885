// Wiping secrets from memory: keys, cipher and key-derivation state, password
// copies, buffers that held plain text. The compiler may not drop these
// stores as dead. The one way to wipe: nothing else calls explicit_bzero or
// writes its own wiping loop or destructor.
#pragma once

#ifndef _WIN32
#include <string.h>
#endif

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace tarnlok {

#ifdef _WIN32
// SecureZeroMemory, out of line so that <windows.h> stays out of every
// file that wipes (wipe_windows.cpp).
void WipeBytes(void* bytes, size_t count);
#else
inline void WipeBytes(void* bytes, size_t count) { explicit_bzero(bytes, count); }
#endif

// Wipes a plain object (a context, a key array) in place.
template <typename T>
void Wipe(T& object) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain objects can be wiped as bytes");
    WipeBytes(&object, sizeof object);
}

// Wipes the characters of a string, its whole capacity included.
inline void Wipe(std::string& text) {
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

// Wipes an object when it goes out of scope, however the scope is left.
template <typename T>
class WipeOnExit {
public:
    explicit WipeOnExit(T& object) : object_(object) {}
    ~WipeOnExit() { Wipe(object_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    T& object_;
};

// A plain object (a key, a cipher's state) that is wiped when it goes out of
// scope, however the scope is left. Starts zeroed.
template <typename T>
class Wiped {
public:
    Wiped() : object_{} {}
    ~Wiped() { Wipe(object_); }
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;

    T& operator*() { return object_; }
    const T& operator*() const { return object_; }
    T* operator->() { return &object_; }
    const T* operator->() const { return &object_; }

private:
    T object_;
};

// Wipes the stack below the caller, as deep as `bytes`: what the calls made
// before left there (a block of plain text a compression function copied,
// values spilled from registers). A thread calls it before it ends, since a
// finished thread's stack is kept for the next thread as it was.
[[gnu::noinline]] inline void WipeStackBelow(size_t bytes = 64 * 1024) {
    auto* area = static_cast<uint8_t*>(__builtin_alloca(bytes));
    WipeBytes(area, bytes);
}

// Bytes on the heap that may hold plain text or key material: wiped before
// they are freed or given up for a larger block. Contents start undefined.
class WipedBuffer {
public:
    WipedBuffer() = default;
    explicit WipedBuffer(size_t size) : bytes_(new uint8_t[size]), size_(size) {}
    ~WipedBuffer() { Release(); }
    WipedBuffer(WipedBuffer&& other) noexcept : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
    WipedBuffer& operator=(WipedBuffer&& other) noexcept {
        if (this != &other) {
            Release();
            bytes_ = std::move(other.bytes_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    // Makes room for at least `size` bytes; the old contents are wiped and
    // dropped when the block must grow.
    void Reserve(size_t size) {
        if (size <= size_) return;
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[size]);
        Release();
        bytes_ = std::move(bigger);
        size_ = size;
    }

private:
    void Release() {
        if (bytes_) WipeBytes(bytes_.get(), size_);
        bytes_.reset();
        size_ = 0;
    }

    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

}  // namespace tarnlok
