#pragma once
// Storage for the many small records of a data file (copies, borrowers):
// slots cut from large blocks and handed out again once freed. Loading a
// school then takes a few blocks instead of one heap object per record, and
// freeing the replaced records costs next to nothing. Blocks are kept for the
// program's lifetime; their free slots serve the next records of the type.
//
// The free slots are kept as an array of addresses, not as a chain through
// the slots themselves: handing out a slot then never waits for the memory
// of the slot before it, and the next slots can be fetched ahead.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LQT_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define LQT_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define LQT_POOL_POISON(p, n) ((void)(p), (void)(n))
#define LQT_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace RecordPoolDetail {
// A new block of `bytes` starting on a multiple of `align`, kept until the
// program ends.
void *NewBlock(std::size_t bytes, std::size_t align);

// A stack of free slot addresses. Its array is kept until the program ends
// as well (a record may be freed while the program exits).
struct FreeSlots {
    void **addresses = nullptr;
    std::size_t count = 0, capacity = 0;
    // Room for at least `n` addresses; false when no memory was left.
    bool Grow(std::size_t n) noexcept;
};
} // namespace RecordPoolDetail

// Slots of `Size` bytes. Each thread keeps its own free slots.
template <std::size_t Size, std::size_t Align = alignof(std::max_align_t)> class RecordPool {
    static constexpr std::size_t kCacheLineBytes = 64;
    static constexpr std::size_t kSlot = (Size + Align - 1) / Align * Align;
    static constexpr std::size_t kPerBlock = 1024;
    static constexpr std::size_t kAhead = 16; // slots fetched ahead of their use
    static RecordPoolDetail::FreeSlots &freeSlots() {
        thread_local RecordPoolDetail::FreeSlots f;
        return f;
    }

public:
    static void *Allocate() {
        RecordPoolDetail::FreeSlots &f = freeSlots();
        if (f.count == 0) {
            if (f.capacity < kPerBlock && !f.Grow(kPerBlock))
                throw std::bad_alloc();
            char *block = static_cast<char *>(RecordPoolDetail::NewBlock(kSlot * kPerBlock, Align));
            // Handed out from the block's start on.
            for (std::size_t i = 0; i < kPerBlock; ++i) {
                void *s = block + (kPerBlock - 1 - i) * kSlot;
                LQT_POOL_POISON(s, kSlot);
                f.addresses[i] = s;
            }
            f.count = kPerBlock;
        }
        void *s = f.addresses[--f.count];
#if defined(__GNUC__) || defined(__clang__)
        if (f.count >= kAhead) {
            const char *next = static_cast<const char *>(f.addresses[f.count - kAhead]);
            __builtin_prefetch(next, 1);
            if (kSlot > kCacheLineBytes)
                __builtin_prefetch(next + kSlot - 1, 1);
        }
#endif
        LQT_POOL_UNPOISON(s, kSlot);
        return s;
    }
    static void Release(void *p) noexcept {
        RecordPoolDetail::FreeSlots &f = freeSlots();
        LQT_POOL_POISON(p, kSlot);
        // Without room to note it (no memory left) the slot stays unused.
        if (f.count < f.capacity || f.Grow(f.count + 1))
            f.addresses[f.count++] = p;
    }
};

// Slot alignment of a record: a record of whole cache lines starts on a line.
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t RecordAlign(std::size_t size, std::size_t align) {
    return size % kCacheLine == 0 ? kCacheLine : align;
}

// Gives a record class its allocation from a RecordPool. A derived class of
// another size goes to the ordinary heap. Sanitizer builds keep every record
// on the ordinary heap, so that a record reached after it was freed is caught
// however soon its memory would have been handed out again.
#if defined(__SANITIZE_ADDRESS__)
#define LQT_POOLED_RECORD(T)
#else
#define LQT_POOLED_RECORD(T)                                                                       \
    static void *operator new(std::size_t n) {                                                     \
        return n == sizeof(T) ? RecordPool<sizeof(T), RecordAlign(sizeof(T), alignof(T))>::Allocate() \
                              : ::operator new(n);                                                 \
    }                                                                                              \
    static void operator delete(void *p, std::size_t n) {                                          \
        if (n == sizeof(T))                                                                        \
            RecordPool<sizeof(T), RecordAlign(sizeof(T), alignof(T))>::Release(p);                 \
        else                                                                                       \
            ::operator delete(p);                                                                  \
    }
#endif
