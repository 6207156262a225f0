#include "records/RecordPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace RecordPoolDetail {

void *NewBlock(std::size_t bytes, std::size_t align) {
    // Never freed: records may still be freed while the program exits. The
    // list keeps them reachable for leak checkers.
    static std::mutex *lock = new std::mutex;
    static auto *blocks = new std::vector<void *>;
    align = std::max(align, alignof(std::max_align_t));
    void *block = ::operator new(bytes, std::align_val_t(align));
    const std::lock_guard<std::mutex> guard(*lock);
    blocks->push_back(block);
    return block;
}

bool FreeSlots::Grow(std::size_t n) noexcept {
    const std::size_t cap = std::max({n, 2 * capacity, std::size_t(1024)});
    void **grown = static_cast<void **>(std::malloc(cap * sizeof(void *)));
    if (!grown)
        return false;
    if (count)
        std::memcpy(grown, addresses, count * sizeof(void *));
    std::free(addresses);
    addresses = grown;
    capacity = cap;
    return true;
}

} // namespace RecordPoolDetail
