#include "records/RecordPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace RecordPoolDetail {

void *NewBlock(std::size_t bytes) {
    // Never destroyed: records may still be freed while the program exits.
    static std::mutex *lock = new std::mutex;
    static auto *blocks = new std::vector<std::unique_ptr<std::max_align_t[]>>;
    const std::lock_guard<std::mutex> guard(*lock);
    blocks->push_back(std::make_unique_for_overwrite<std::max_align_t[]>(
        (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)));
    return blocks->back().get();
}

void FreeSlots::Grow(std::size_t n) {
    const std::size_t cap = std::max({n, 2 * capacity, std::size_t(1024)});
    void **grown = static_cast<void **>(std::malloc(cap * sizeof(void *)));
    if (!grown)
        throw std::bad_alloc();
    if (count)
        std::memcpy(grown, addresses, count * sizeof(void *));
    std::free(addresses);
    addresses = grown;
    capacity = cap;
}

} // namespace RecordPoolDetail
