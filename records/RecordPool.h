#pragma once
// Storage for the many small records of a data file (copies, borrowers):
// slots cut from large blocks and handed out again once freed. Loading a
// school then takes a few blocks instead of one heap object per record, and
// freeing the replaced records costs next to nothing. Blocks are kept for the
// program's lifetime; their free slots serve the next records of the type.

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
// A new block of `bytes`, kept until the program ends.
void *NewBlock(std::size_t bytes);
} // namespace RecordPoolDetail

// Slots of `Size` bytes. Each thread keeps its own list of free slots.
template <std::size_t Size> class RecordPool {
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static constexpr std::size_t kSlot = (Size + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kPerBlock = 1024;
    struct Slot {
        Slot *next;
    };
    static Slot *&head() {
        thread_local Slot *h = nullptr;
        return h;
    }

public:
    static void *Allocate() {
        Slot *&h = head();
        if (!h) {
            char *block = static_cast<char *>(RecordPoolDetail::NewBlock(kSlot * kPerBlock));
            for (std::size_t i = kPerBlock; i-- > 0;) {
                Slot *s = reinterpret_cast<Slot *>(block + i * kSlot);
                s->next = h;
                h = s;
                LQT_POOL_POISON(s, kSlot);
            }
        }
        Slot *s = h;
        LQT_POOL_UNPOISON(s, kSlot);
        h = s->next;
        return s;
    }
    static void Release(void *p) {
        Slot *s = static_cast<Slot *>(p);
        Slot *&h = head();
        s->next = h;
        h = s;
        LQT_POOL_POISON(s, kSlot);
    }
};

// Gives a record class its allocation from a RecordPool. A derived class of
// another size goes to the ordinary heap. Sanitizer builds keep every record
// on the ordinary heap, so that a record reached after it was freed is caught
// however soon its memory would have been handed out again.
#if defined(__SANITIZE_ADDRESS__)
#define LQT_POOLED_RECORD(T)
#else
#define LQT_POOLED_RECORD(T)                                                                       \
    static void *operator new(std::size_t n) {                                                     \
        return n == sizeof(T) ? RecordPool<sizeof(T)>::Allocate() : ::operator new(n);             \
    }                                                                                              \
    static void operator delete(void *p, std::size_t n) {                                          \
        if (n == sizeof(T))                                                                        \
            RecordPool<sizeof(T)>::Release(p);                                                     \
        else                                                                                       \
            ::operator delete(p);                                                                  \
    }
#endif
