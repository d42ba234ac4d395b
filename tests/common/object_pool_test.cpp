// The object pool: blocks of each size class are aligned, distinct and
// reused once freed; large requests pass through; blocks freed on another
// thread serve that thread.
#include "common/object_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace qm::pool {
namespace {

TEST(ObjectPool, BlocksAreAlignedDistinctAndReused) {
  for (std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{48}, std::size_t{56},
                           std::size_t{64}, kPoolLargest, kPoolLargest + 1, std::size_t{4096}}) {
    SCOPED_TRACE(size);
    // More than one slab's worth, each block filled with its own byte.
    std::vector<void*> blocks;
    for (int k = 0; k < 5000; ++k) {
      void* b = Allocate(size);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
      std::memset(b, k & 0xFF, size);
      blocks.push_back(b);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      const auto* p = static_cast<const unsigned char*>(blocks[k]);
      ASSERT_EQ(p[0], k & 0xFF);
      ASSERT_EQ(p[size - 1], k & 0xFF);
    }
    for (void* b : blocks) Free(b, size);
    if (size <= kPoolLargest) {
      // The last block freed is the next one handed out.
      void* again = Allocate(size);
      EXPECT_EQ(again, blocks.back());
      Free(again, size);
    }
  }
  Free(nullptr, 16);
}

TEST(ObjectPool, ABlockFreedOnAnotherThreadServesThatThread) {
  void* b = Allocate(48);
  void* reused = nullptr;
  std::thread t([&] {
    Free(b, 48);
    reused = Allocate(48);
    Free(reused, 48);
  });
  t.join();
  EXPECT_EQ(reused, b);
}

}  // namespace
}  // namespace qm::pool
