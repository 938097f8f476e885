// No copy of a password, of the key derived from it or of the cipher's key
// schedules stays in memory once the engine is done with them: searched in
// the process's own memory after work made on a stack that the test owns,
// which nothing the test does afterwards writes over.
#include "crypto/keyderive.h"
#include "crypto/tripledes.h"
#include "crypto/wipe.h"
#include "engine/batch.h"
#include "engine/transform.h"
#include "tests/support/engine_doubles.h"
#include "tests/support/files.h"
#include "tests/support/memory.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

constexpr uint8_t kMask = 0x5A;

std::string Masked(const void* bytes, size_t count) {
    std::string masked(static_cast<const char*>(bytes), count);
    for (char& c : masked) c = static_cast<char>(c ^ kMask);
    return masked;
}

// A stack of the test's own: work run on it leaves there what it leaves,
// until the test wipes it.
class OwnStack {
public:
    OwnStack() : memory_(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~OwnStack() { munmap(memory_, kSize); }
    OwnStack(const OwnStack&) = delete;
    OwnStack& operator=(const OwnStack&) = delete;

    // Runs `work` on a thread with this stack and waits for it.
    void Run(const std::function<void()>& work) {
        ASSERT_NE(memory_, MAP_FAILED);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstack(&attributes, memory_, kSize);
        pthread_t thread;
        auto body = [](void* w) -> void* {
            (*static_cast<const std::function<void()>*>(w))();
            return nullptr;
        };
        ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    }
    void Wipe() { WipeBytes(memory_, kSize); }

private:
    static constexpr size_t kSize = 4 << 20;
    void* memory_;
};

std::string Unmasked(const std::string& masked) { return Masked(masked.data(), masked.size()); }

// A copy freed unwiped is soon handed out again and written over, and then
// no search of the memory finds it: while a watch is on, each block given
// back to the heap is searched for the watched (masked) text first.
std::atomic<const std::string*> watched{nullptr};
std::atomic<int> freedUnwiped{0};

void SearchFreed(void* block) {
    const std::string* text = watched.load();
    if (text == nullptr || block == nullptr) return;
    const auto* bytes = static_cast<const unsigned char*>(block);
    const size_t size = malloc_usable_size(block);
    for (size_t at = 0; at + text->size() <= size; ++at) {
        size_t same = 0;
        while (same < text->size() && (bytes[at + same] ^ kMask) == static_cast<unsigned char>((*text)[same])) ++same;
        if (same == text->size()) {
            ++freedUnwiped;
            return;
        }
    }
}

// Each step that handles a secret is run on a stack of the test's own, and
// the process's memory is searched right after it.
TEST(EngineSecretsTest, NoCopyOfThePasswordTheKeyOrTheKeySchedulesIsLeftOnceTheyAreDone) {
    // Characters that cannot occur by chance, kept masked: the test holds no
    // plain copy of its own. More than a string holds in itself: a copy of
    // it is made on the heap, where the watch sees it freed.
    const std::string password = Masked("Tq7#Zw!9kR%xLm2;Hv4&Np@8sJ^cWe5*Gy0(Bd", 38);
    OwnStack stack;

    // The key derivation leaves nothing of the key it derived.
    std::string key(16, '\0');
    stack.Run([&] {
        std::string plain = Unmasked(password);
        uint8_t derived[16];
        DeriveKey(derived, 16, reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
        for (size_t i = 0; i < 16; ++i) key[i] = static_cast<char>(derived[i] ^ kMask);
        Wipe(derived);
        Wipe(plain);
    });
    EXPECT_EQ(test::CountInProcessMemory({key}, kMask), 0u) << "the key derivation";
    stack.Wipe();

    // The transform leaves nothing of the key schedules it used.
    const std::string contents = test::RandomBytes(200 * 1024);
    std::vector<std::string> schedules;
    stack.Run([&] {
        uint8_t plainKey[16];
        for (size_t i = 0; i < 16; ++i) plainKey[i] = static_cast<uint8_t>(key[i] ^ kMask);
        for (const bool encrypt : {true, false}) {
            TripleDesContext context;
            TripleDesInit(plainKey, context, encrypt);
            schedules.push_back(Masked(&context.schedule1, sizeof context.schedule1.roundKeys));
            schedules.push_back(Masked(&context.schedule2, sizeof context.schedule2.roundKeys));
            Wipe(context);
        }
        test::MemoryStream plain(contents), encrypted, decrypted;
        test::RecordingObserver observer;
        TransformStream(plain, encrypted, plainKey, true, observer);
        encrypted.Seek(0);
        TransformStream(encrypted, decrypted, plainKey, false, observer);
        EXPECT_EQ(decrypted.data, contents);
        Wipe(plainKey);
    });
    EXPECT_EQ(test::CountInProcessMemory(schedules, kMask), 0u) << "the transform";
    stack.Wipe();

    // A file encrypted and decrypted by a run leaves nothing of the password
    // or the key, and frees no copy of the password unwiped; the search
    // finds a copy that is there.
    test::TempDir dir;
    test::WriteAll(dir / "a", contents);
    stack.Run([&] {
        std::string plain = Unmasked(password);
        EXPECT_GE(test::CountInProcessMemory({password}, kMask), 1u);
        test::RecordingObserver observer;
        VectorResultLog log;
        test::RecordingMessages messages;
        Md5FileDigester digester;
        watched = &password;
        RunBatch({dir / "a"}, true, plain, observer, log, messages, digester);
        RunBatch({dir / "a.tlk"}, false, plain, observer, log, messages, digester);
        watched = nullptr;
        EXPECT_EQ(log.lines, (std::vector<std::string>{"a.tlk decrypted."}));
        Wipe(plain);
    });
    EXPECT_EQ(freedUnwiped.load(), 0) << "copies of the password freed unwiped";
    EXPECT_EQ(test::ReadAll(dir / "a"), contents);
    EXPECT_EQ(test::CountInProcessMemory({password, key}, kMask), 0u) << "the run";
    stack.Wipe();
}

}  // namespace
}  // namespace tarnlok

// The heap's entry points of this program, for the watch above.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    tarnlok::SearchFreed(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    tarnlok::SearchFreed(block);
    std::free(block);
}
