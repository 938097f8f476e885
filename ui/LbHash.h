// The MD5 component of the main window: TComponent -> TLBBase ->
// TLBBaseComponent -> TLbHash -> TLbMD5. The engine computes the digests of
// plain files through it (as a FileDigester).
#pragma once

#include "engine/batch.h"
#include "engine/digester.h"
#include "platform/qt/component.h"

#include <cstdint>
#include <string>

namespace tarnlok {

class TLBBase : public TComponent {
public:
    using TComponent::TComponent;
};

class TLBBaseComponent : public TLBBase {
public:
    using TLBBase::TLBBase;
};

// A digest over whole files; the digest of the last file stays readable.
class TLbHash : public TLBBaseComponent, public FileDigester {
public:
    using TLBBaseComponent::TLBBaseComponent;
};

class TLbMD5 : public TLbHash {
public:
    explicit TLbMD5(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TLbMD5"; }

    // Reads the whole file in 1024-byte chunks. A file that cannot be opened
    // or read throws; the digest is then left as it was.
    void DigestFile(const std::string& path) override;
    // The digest of bytes handed in by whoever reads or writes them.
    // AddToDigest may run on the engine's digest thread: it touches the
    // component's digest state alone, nothing of the window.
    void BeginDigest() override;
    void AddToDigest(const uint8_t* bytes, size_t count) override;
    void EndDigest() override;
    void GetDigest(uint8_t digest[16]) const override;

private:
    Md5FileDigester digester_;
};

}  // namespace tarnlok
