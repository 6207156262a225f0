#include "records/RecordPool.h"

#include <memory>
#include <mutex>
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

} // namespace RecordPoolDetail
