// Test doubles for the engine's channels: observers and message boxes that
// record every call in order, and a stream over bytes in memory. For test
// programs that link the engine.
#pragma once

#include "engine/messages.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tarnlok::test {

class RecordingObserver : public ProgressObserver {
public:
    void ReportStatus(const std::string& text) override { calls.push_back("status " + text); }
    // Kept apart from `calls`: "file 1 of 3 after <the call before>".
    void FileStarted(size_t index, size_t count) override {
        started.push_back("file " + std::to_string(index + 1) + " of " + std::to_string(count) + " after " +
                          (calls.empty() ? "nothing" : calls.back()));
    }
    void ReportProgressMax(long long max) override { calls.push_back("max " + std::to_string(max)); }
    void ReportProgress(long long position) override { calls.push_back("pos " + std::to_string(position)); }
    void PumpEvents() override {
        calls.push_back("pump");
        if (onPump) onPump();
    }
    bool CancelRequested() override { return cancel; }
    std::vector<std::string> calls;
    std::vector<std::string> started;
    std::function<void()> onPump;  // may set `cancel`
    bool cancel = false;
};

class RecordingMessages : public MessageBoxService {
public:
    int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons, int help) override {
        shown.push_back(text);
        kinds.push_back(kind);
        EXPECT_EQ(buttons, ButtonSet(mbOK));
        EXPECT_EQ(help, 0);
        return 1;
    }
    std::vector<std::string> shown;
    std::vector<MessageKind> kinds;
};

// A stream over bytes in memory; writes can be made to fail after a limit.
class MemoryStream : public Stream {
public:
    explicit MemoryStream(std::string data = {}) : data(std::move(data)) {}
    size_t Read(void* buffer, size_t count) override {
        const size_t n = std::min(count, data.size() - std::min(position, data.size()));
        std::memcpy(buffer, data.data() + position, n);
        position += n;
        return n;
    }
    void Write(const void* buffer, size_t count) override {
        if (position + count > writeLimit) throw FileError("Stream write error");
        if (data.size() < position + count) data.resize(position + count);
        std::memcpy(data.data() + position, buffer, count);
        position += count;
    }
    uint64_t Size() override { return data.size(); }
    void Seek(uint64_t to) override { position = static_cast<size_t>(to); }

    std::string data;
    size_t position = 0;
    size_t writeLimit = SIZE_MAX;
};

}  // namespace tarnlok::test
