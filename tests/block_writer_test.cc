#include "block_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The sink is a lambda made in the call and gone when it returns: the
// writer must have kept its own copy (AddressSanitizer reports a use after
// scope otherwise).
TEST(BlockWriter, KeepsTheSinkItWasGiven) {
  OutputBuffer buffer(block_buffer_size(16));
  std::vector<std::string> blocks;
  BlockWriter writer(buffer, [&blocks](std::string_view block) {
    blocks.emplace_back(block);
  });
  const std::string text(kBlockSize * 2 + 5, 'x');
  writer.put(text);
  writer.flush();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].size(), kBlockSize);
  EXPECT_EQ(blocks[2].size(), 5u);
  EXPECT_EQ(blocks[0] + blocks[1] + blocks[2], text);
}

TEST(BlockWriter, RefusesABufferWithNoRoomForARecord) {
  OutputBuffer buffer(kBlockSize);
  EXPECT_THROW(BlockWriter(buffer, [](std::string_view) {}), std::logic_error);
}

}  // namespace
