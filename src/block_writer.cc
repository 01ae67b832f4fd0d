/*
 * Obtains page-aligned buffers and moves text through them to a sink. put() copies piece by piece
 * while advance() hands on each full block, and the caller ends with flush() for the remainder. A
 * failed allocation surfaces as a RunError.
 */
#include "block_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "message.h"

namespace {

constexpr std::align_val_t kPageAlignment{4096};

char* allocate(size_t size) {
  try {
    return static_cast<char*>(::operator new[](size, kPageAlignment));
  } catch (const std::bad_alloc&) {
    throw RunError("not enough memory for an output buffer of " +
                   size_words(size));
  }
}

}  // namespace

void OutputBuffer::Delete::operator()(char* p) const {
  ::operator delete[](p, kPageAlignment);
}

OutputBuffer::OutputBuffer(size_t capacity)
    : data_(allocate(capacity)), capacity_(capacity), end_(data_.get()) {}

OutputBuffer needed_buffer(size_t capacity) {
  try {
    return OutputBuffer(capacity);
  } catch (const std::bad_alloc&) {
    throw RunError("not enough memory to write the output (a buffer of " +
                   size_words(capacity) + ")");
  }
}

void BlockWriter::put(std::string_view text) {
  while (!text.empty()) {
    // Needs a fill level below block_, which advance() restores by flushing; otherwise this
    // unsigned subtraction would wrap.
    const size_t n = std::min(block_ - buffer_.size(), text.size());
    std::memcpy(buffer_.end(), text.data(), n);
    text.remove_prefix(n);
    advance(buffer_.end() + n);
  }
}

void BlockWriter::flush() {
  if (buffer_.size() == 0) return;
  sink_(buffer_.view());
  buffer_.clear();
}
