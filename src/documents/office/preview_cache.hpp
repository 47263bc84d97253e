// PDF renderings of Word and Excel documents for the exact view, kept in a small folder keyed by the
// document's path, size and modification time.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "documents/office/office_renderers.hpp"

namespace od::documents {

inline constexpr std::size_t kPreviewCacheCapacity = 50;

// 100-nanosecond intervals since 1601-01-01 UTC, as the cache key counts time.
std::uint64_t file_time_of(std::int64_t seconds, std::int64_t nanoseconds);

// SipHash-1-3 (zero keys) over path, 0xFF, size, 1 and the file time; the path keeps its letter case,
// because on this system two names that differ only in case are two documents.
std::uint64_t preview_cache_key(const std::string& path, std::uint64_t size, std::uint64_t file_time);
std::string preview_cache_name(std::uint64_t key);  // 16 lower-case hex digits + ".pdf"

// The cached PDFs (last-write file time, path); unreadable entries and files in the making are skipped.
std::vector<std::pair<std::uint64_t, std::string>> list_preview_cache(const std::string& folder);

// Deletes the oldest PDFs (ties by path) so that at most capacity - 1 remain.
void prune_preview_cache(const std::string& folder);

// The cached PDF of the document, rendered first when it is not there yet.
Result<std::string> office_to_pdf_cached(const std::string& path, const std::string& cache_folder,
                                         const OfficeSetup& setup);

}  // namespace od::documents
