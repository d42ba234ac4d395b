// The object pool: blocks of each size class are aligned, distinct and
// reused once freed; large requests pass through; blocks freed on another
// thread serve that thread, and those of a thread that ended serve the rest.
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

// A thread that frees many blocks and ends leaves them to the others: they
// are handed out again before any new slab is cut.
TEST(ObjectPool, TheBlocksOfAThreadThatEndedServeTheOthers) {
  constexpr std::size_t kSize = 32;
  // This thread's own free blocks of the class are used up first.
  std::vector<void*> mine;
  for (int k = 0; k < 20000; ++k) mine.push_back(Allocate(kSize));
  std::set<void*> freedThere;
  std::thread worker([&] {
    std::vector<void*> blocks;
    for (int k = 0; k < 2000; ++k) blocks.push_back(Allocate(kSize));
    for (void* b : blocks) Free(b, kSize);
    freedThere.insert(blocks.begin(), blocks.end());
  });
  worker.join();
  int reused = 0;
  std::vector<void*> again;
  for (int k = 0; k < 2000; ++k) {
    again.push_back(Allocate(kSize));
    reused += freedThere.count(again.back()) ? 1 : 0;
  }
  EXPECT_EQ(reused, 2000);
  for (void* b : again) Free(b, kSize);
  for (void* b : mine) Free(b, kSize);
}

}  // namespace
}  // namespace qm::pool
