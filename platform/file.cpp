// What the file layer does alike on every system, over the calls that each
// system's side provides.
#include "platform/file.h"

#include <algorithm>

namespace tarnlok {

void File::ReadExact(void* buffer, size_t count) {
    if (Read(buffer, count) != count) throw FileError(kReadError);
}

bool FileExists(const std::string& path) { return StatusOf(path).has_value(); }

size_t FileSection::Read(void* buffer, size_t count) {
    if (position_ >= length_) return 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, length_ - position_));
    const size_t n = file_.ReadAt(position_, buffer, wanted);
    position_ += n;
    return n;
}

}  // namespace tarnlok
