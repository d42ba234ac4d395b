#include "common/object_pool.h"

#include <atomic>
#include <cstdlib>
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

struct TFreeBlock {
  TFreeBlock* next;
};

struct TThreadPool {
  TFreeBlock* free[kClasses];
  char* next;  // the unused rest of the current slab
  char* end;
};
thread_local TThreadPool tPool{};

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
  TThreadPool& pool = tPool;
  if (TFreeBlock* b = pool.free[c]) {
    QM_UNPOISON(b, (c + 1) * kGrain);
    pool.free[c] = b->next;
    // The list runs through the blocks themselves: the next one is fetched
    // now, so that the next request does not wait on memory for its link.
    if (b->next) __builtin_prefetch(b->next);
    return b;
  }
  const std::size_t bytes = (c + 1) * kGrain;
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
  TThreadPool& pool = tPool;
  auto* b = static_cast<TFreeBlock*>(block);
  b->next = pool.free[c];
  pool.free[c] = b;
  QM_POISON(b, (c + 1) * kGrain);
}

}  // namespace qm::pool
