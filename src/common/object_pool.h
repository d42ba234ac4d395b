#pragma once
// Storage for the small common geometry objects (the entities). A galaxy
// holds hundreds of thousands of them, made and freed one by one; blocks of
// up to kPoolLargest bytes come from per-thread lists of freed blocks of
// their size class, refilled from 64 KiB slabs. A freed block goes to the
// list of the thread that frees it. Slabs are never handed back: entity
// memory is kept for entities. Larger requests go to the global operator.
//
// Under AddressSanitizer a block on a free list is poisoned, so a use after
// free is still reported; the entities themselves then bypass the pool, so
// that the leak checker still sees each one.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QM_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_POOL_ASAN 1
#endif
#endif

namespace qm::pool {

inline constexpr std::size_t kPoolLargest = 80;
#if defined(QM_POOL_ASAN)
inline constexpr bool kPoolEntities = false;
#else
inline constexpr bool kPoolEntities = true;
#endif

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;

}  // namespace qm::pool
