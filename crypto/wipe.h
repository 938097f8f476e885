// Wiping secrets from memory: keys, cipher and key-derivation state, password
// copies. The compiler may not drop these stores as dead.
#pragma once

#ifndef _WIN32
#include <string.h>
#endif

#include <cstddef>
#include <string>
#include <type_traits>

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

}  // namespace tarnlok
