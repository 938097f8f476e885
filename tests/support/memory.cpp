/*
 * Searches this process's own writable memory for masked byte patterns. WritableRegions lists the
 * read-write mappings from /proc/self/maps. CountInProcessMemory then reads each mapping through
 * /proc/self/mem in overlapping chunks, XORs what it read with the mask and counts every
 * occurrence of each pattern.
 */
#include "tests/support/memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tarnlok::test {

namespace {

struct Region {
    uintptr_t begin, end;
};

std::vector<Region> WritableRegions() {
    std::vector<Region> regions;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        // Only mappings whose permission field begins with "rw" are kept, and the [vvar] and
        // [vsyscall] mappings are left out by name.
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
        if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos) continue;
        const size_t dash = range.find('-');
        // The range field is "begin-end" in hexadecimal, and end is one past the last byte.
        regions.push_back(
            {std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16)});
    }
    return regions;
}

}  // namespace

size_t CountInProcessMemory(const std::vector<std::string>& maskedPatterns, uint8_t mask) {
    size_t longest = 0;
    for (const std::string& p : maskedPatterns) longest = std::max(longest, p.size());
    // With no patterns, or only empty ones, nothing can match, so /proc/self/mem is never opened.
    if (longest == 0) return 0;
    constexpr size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk + longest);
    const std::vector<Region> regions = WritableRegions();
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mem < 0) {
        std::perror("/proc/self/mem");
        // SIZE_MAX marks that memory could not be read, kept apart from any real count.
        return SIZE_MAX;
    }
    size_t found = 0;
    for (const Region& region : regions) {
        // Chunks overlap by a pattern's length less one, so that none is cut.
        for (uintptr_t at = region.begin; at < region.end; at += kChunk) {
            // Example: kChunk is 1 MiB and the longest pattern is 8 bytes, so each read asks for 1
            // MiB + 7 bytes, clipped at the region's end.
            const size_t wanted = std::min<uintptr_t>(kChunk + longest - 1, region.end - at);
            // Emptied first: it must not hold what it held before when it is
            // itself read.
            std::memset(buffer.data(), 0, buffer.size());
            const ssize_t got = pread(mem, buffer.data(), wanted, static_cast<off_t>(at));
            // A failed or empty read ends this region, and the scan goes on with the next one.
            if (got <= 0) break;
            for (ssize_t i = 0; i < got; ++i) buffer[static_cast<size_t>(i)] ^= static_cast<char>(mask);
            for (const std::string& p : maskedPatterns) {
                // A match starting beyond the chunk is the next chunk's.
                const auto limit = buffer.begin() + std::min<ssize_t>(got, static_cast<ssize_t>(kChunk + p.size() - 1));
                // The search restarts one byte after each hit, so matches that overlap each other
                // are each counted.
                for (auto it = std::search(buffer.begin(), limit, p.begin(), p.end()); it != limit;
                     it = std::search(it + 1, limit, p.begin(), p.end())) {
                    ++found;
                }
            }
        }
    }
    // The buffer is zeroed again so that what was read does not stay behind in the freed block.
    std::memset(buffer.data(), 0, buffer.size());
    close(mem);
    return found;
}

}  // namespace tarnlok::test
