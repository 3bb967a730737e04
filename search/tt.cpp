#include "search/tt.h"

#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessark {

namespace {
constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
}

void TableRelease::operator()(HashEntry* entries) const { ::operator delete[](entries, std::align_val_t(alignment)); }

TableStorage allocateTable(int32_t entryCount) {
  const std::size_t bytes = std::size_t(entryCount) * sizeof(HashEntry);
  const std::size_t alignment = bytes >= HUGE_PAGE ? HUGE_PAGE : alignof(HashEntry);
  void* const memory = ::operator new[](bytes, std::align_val_t(alignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Advice only: where the kernel has no huge pages to give, the table keeps small ones.
  if (alignment == HUGE_PAGE) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  std::memset(memory, 0, bytes);
  return TableStorage(static_cast<HashEntry*>(memory), TableRelease{alignment});
}

}  // namespace tessark
