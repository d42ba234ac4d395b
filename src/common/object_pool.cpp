#include "common/object_pool.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(QM_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define QM_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QM_POISON(p, n) ((void)(p), (void)(n))
#define QM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qm::pool {

namespace {

// Size classes of 16 bytes (the alignment operator new promises).
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kPoolLargest / kGrain;
constexpr std::size_t kSlab = 64 * 1024;
// How many blocks ahead a request fetches.
constexpr std::size_t kAhead = 4;

struct TFreeBlock {
  TFreeBlock* next;
};

// Free blocks are kept in an array rather than linked through the blocks:
// taking one then reads the array, not the block's own memory, which after
// a large galaxy has been freed is mostly out of the cache.
struct TFreeStack {
  void** items;
  std::size_t size;
  std::size_t capacity;
};

struct TThreadPool {
  TFreeStack stack[kClasses];
  TFreeBlock* overflow[kClasses];  // linked through the blocks, when a stack cannot grow
  char* next;                      // the unused rest of the current slab
  char* end;
  bool closed;  // the thread is ending: its stacks are gone
};
thread_local TThreadPool tPool{};

// The free blocks of threads that ended, linked through the blocks, for
// the next thread that runs out: a thread that frees many entities and
// ends (a worker) must not take their memory with it.
std::mutex gOrphanMutex;
TFreeBlock* gOrphans[kClasses] = {};
std::atomic<bool> gHasOrphans{false};

// Takes the orphaned blocks of class c, if any, onto the thread's overflow.
bool Adopt(TThreadPool& pool, std::size_t c) {
  if (!gHasOrphans.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(gOrphanMutex);
  TFreeBlock* chain = gOrphans[c];
  if (!chain) return false;
  gOrphans[c] = nullptr;
  bool any = false;
  for (TFreeBlock* o : gOrphans) any = any || o;
  gHasOrphans.store(any, std::memory_order_relaxed);
  pool.overflow[c] = chain;
  return true;
}

// When the thread ends its stacks are freed and its free blocks become
// orphans.
struct TStackOwner {
  TStackOwner() = default;
  TStackOwner(const TStackOwner&) = delete;
  TStackOwner& operator=(const TStackOwner&) = delete;
  ~TStackOwner() {
    TThreadPool& pool = tPool;
    std::lock_guard<std::mutex> lock(gOrphanMutex);
    for (std::size_t c = 0; c < kClasses; ++c) {
      TFreeStack& s = pool.stack[c];
      const std::size_t bytes = (c + 1) * kGrain;
      TFreeBlock* chain = nullptr;
      TFreeBlock* tail = nullptr;
      auto push = [&](void* p) {
        auto* b = static_cast<TFreeBlock*>(p);
        QM_UNPOISON(b, bytes);
        b->next = chain;
        chain = b;
        if (!tail) tail = b;
      };
      for (std::size_t i = 0; i < s.size; ++i) push(s.items[i]);
      for (TFreeBlock* o = pool.overflow[c]; o;) {
        QM_UNPOISON(o, bytes);
        TFreeBlock* next = o->next;
        push(o);
        o = next;
      }
      if (chain) {
        tail->next = gOrphans[c];
        gOrphans[c] = chain;
        gHasOrphans.store(true, std::memory_order_relaxed);
        // Poisoned again while they wait, as every free block is.
        for (TFreeBlock* b = chain;;) {
          TFreeBlock* next = b->next;
          QM_POISON(b, bytes);
          if (b == tail) break;
          b = next;
        }
      }
      std::free(s.items);
      s = {};
      pool.overflow[c] = nullptr;
    }
    pool.closed = true;
  }
};

bool Grow(TThreadPool& pool, TFreeStack& s) noexcept {
  if (pool.closed) return false;
  if (!s.items) {
    static thread_local TStackOwner owner;
    (void)owner;
  }
  const std::size_t capacity = s.capacity ? 2 * s.capacity : 1024;
  if (capacity > static_cast<std::size_t>(-1) / sizeof(void*)) return false;
  void* items = std::realloc(s.items, capacity * sizeof(void*));
  if (!items) return false;
  s.items = static_cast<void**>(items);
  s.capacity = capacity;
  return true;
}

// Every slab, linked through its first block, so that the memory stays
// reachable (leak checkers see it held) for the life of the program.
std::atomic<void*> gSlabs{nullptr};

void NewSlab(TThreadPool& pool) {
  char* slab = static_cast<char*>(std::malloc(kSlab));
  if (!slab) throw std::bad_alloc();
  void* head = gSlabs.load(std::memory_order_relaxed);
  do {
    *reinterpret_cast<void**>(slab) = head;
  } while (!gSlabs.compare_exchange_weak(head, slab, std::memory_order_release, std::memory_order_relaxed));
  pool.next = slab + kGrain;
  pool.end = slab + kSlab;
  QM_POISON(pool.next, static_cast<std::size_t>(pool.end - pool.next));
}

}  // namespace

void* Allocate(std::size_t size) {
  if (size == 0 || size > kPoolLargest) return ::operator new(size);
  const std::size_t c = (size - 1) / kGrain;
  const std::size_t bytes = (c + 1) * kGrain;
  TThreadPool& pool = tPool;
  TFreeStack& s = pool.stack[c];
  if (s.size > 0) {
    void* b = s.items[--s.size];
    // The blocks the next requests will take are fetched now, so that
    // their makers do not wait on memory.
    if (s.size >= kAhead) __builtin_prefetch(s.items[s.size - kAhead], 1);
    QM_UNPOISON(b, bytes);
    return b;
  }
  if (pool.overflow[c] || Adopt(pool, c)) {
    TFreeBlock* b = pool.overflow[c];
    QM_UNPOISON(b, bytes);
    pool.overflow[c] = b->next;
    return b;
  }
  if (static_cast<std::size_t>(pool.end - pool.next) < bytes) NewSlab(pool);
  void* b = pool.next;
  pool.next += bytes;
  QM_UNPOISON(b, bytes);
  return b;
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0 || size > kPoolLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = (size - 1) / kGrain;
  const std::size_t bytes = (c + 1) * kGrain;
  TThreadPool& pool = tPool;
  TFreeStack& s = pool.stack[c];
  if (s.size < s.capacity || Grow(pool, s)) {
    s.items[s.size++] = block;
  } else {
    auto* b = static_cast<TFreeBlock*>(block);
    b->next = pool.overflow[c];
    pool.overflow[c] = b;
  }
  QM_POISON(block, bytes);
}

}  // namespace qm::pool
