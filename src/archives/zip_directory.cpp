#include "archives/zip_directory.hpp"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/io_error.hpp"

namespace od::archives {

namespace {

constexpr std::size_t eocd_size = 22;
constexpr std::size_t max_comment = 0xFFFF;
constexpr std::uint64_t max_entries = 2'000'000;

std::uint16_t u16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                    (static_cast<std::uint8_t>(s[at + 1]) << 8));
}
std::uint32_t u32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(u16(s, at)) | (static_cast<std::uint32_t>(u16(s, at + 2)) << 16);
}
std::uint64_t u64(const std::string& s, std::size_t at) {
  return static_cast<std::uint64_t>(u32(s, at)) | (static_cast<std::uint64_t>(u32(s, at + 4)) << 32);
}

}  // namespace

Result<std::vector<ZipDirEntry>> read_zip_directory(std::uint64_t file_size, ReadAt read_at, void* context,
                                                    ZipTail* tail_out) {
  if (file_size < eocd_size) return fail("geen einde van de centrale map");
  std::size_t tail_len =
      static_cast<std::size_t>(std::min<std::uint64_t>(file_size, eocd_size + max_comment));
  auto tail = read_at(context, file_size - tail_len, tail_len);
  if (!tail) return fail(tail.error());
  const std::string& t = *tail;
  std::size_t pos = std::string::npos;
  for (std::size_t i = t.size() - eocd_size + 1; i-- > 0;) {
    if (t.compare(i, 4, "PK\x05\x06") == 0) {
      pos = i;
      break;
    }
  }
  if (pos == std::string::npos) return fail("geen einde van de centrale map");
  std::uint64_t eocd_offset = file_size - tail_len + pos;
  std::uint64_t count = u16(t, pos + 10);
  std::uint64_t cd_size = u32(t, pos + 12);
  std::uint64_t cd_offset = u32(t, pos + 16);
  if (tail_out)
    tail_out->comment = t.substr(pos + 22, std::min<std::size_t>(u16(t, pos + 20), t.size() - pos - 22));
  if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
    if (tail_out) tail_out->zip64 = true;
    if (eocd_offset < 20) return fail("ZIP64-verwijzing ontbreekt");
    auto loc = read_at(context, eocd_offset - 20, 20);
    if (!loc) return fail(loc.error());
    if (loc->compare(0, 4, "PK\x06\x07") != 0) return fail("ZIP64-verwijzing ontbreekt");
    std::uint64_t z64 = u64(*loc, 8);
    if (z64 > file_size || file_size - z64 < 56) return fail("ZIP64-einde ligt buiten het bestand");
    auto rec = read_at(context, z64, 56);
    if (!rec) return fail(rec.error());
    if (rec->compare(0, 4, "PK\x06\x06") != 0) return fail("ZIP64-einde is beschadigd");
    count = u64(*rec, 32);
    cd_size = u64(*rec, 40);
    cd_offset = u64(*rec, 48);
  }
  if (cd_offset > file_size || cd_size > file_size - cd_offset)
    return fail("centrale map ligt buiten het bestand");
  if (count > max_entries || count > cd_size / 46 + 1) return fail("onmogelijk aantal items");
  auto cd = read_at(context, cd_offset, static_cast<std::size_t>(cd_size));
  if (!cd) return fail(cd.error());
  const std::string& c = *cd;
  std::vector<ZipDirEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::size_t p = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (c.size() - p < 46 || c.compare(p, 4, "PK\x01\x02") != 0) return fail("beschadigde centrale map");
    ZipDirEntry e;
    e.made_by = u16(c, p + 4);
    e.flags = u16(c, p + 8);
    e.method = u16(c, p + 10);
    e.dos_time = u16(c, p + 12);
    e.dos_date = u16(c, p + 14);
    e.compressed_size = u32(c, p + 20);
    e.size = u32(c, p + 24);
    std::size_t name_len = u16(c, p + 28), extra_len = u16(c, p + 30), comment_len = u16(c, p + 32);
    e.external_attributes = u32(c, p + 38);
    e.local_offset = u32(c, p + 42);
    if (c.size() - p - 46 < name_len + extra_len + comment_len) return fail("beschadigde centrale map");
    e.name = c.substr(p + 46, name_len);
    // ZIP64 extended information: only the fields whose 32-bit value is saturated are present.
    std::size_t x = p + 46 + name_len, x_end = x + extra_len;
    while (x_end - x >= 4) {
      std::uint16_t id = u16(c, x), len = u16(c, x + 2);
      if (x_end - x - 4 < len) break;
      if (id == 0x0001) {
        std::size_t f = x + 4, f_end = f + len;
        auto take = [&](std::uint64_t& v) {
          if (v != 0xFFFFFFFF) return;
          if (f_end - f < 8) return;
          v = u64(c, f);
          f += 8;
        };
        take(e.size);
        take(e.compressed_size);
        take(e.local_offset);
      }
      x += 4 + len;
    }
    e.central_record = c.substr(p, 46 + name_len + extra_len + comment_len);
    entries.push_back(std::move(e));
    p += 46 + name_len + extra_len + comment_len;
  }
  return entries;
}

Result<std::string> pread_exact(int fd, std::uint64_t offset, std::size_t length) {
  std::string out(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(system_error_text(errno));
    if (n == 0) return fail("onverwacht einde van het bestand");
    got += static_cast<std::size_t>(n);
  }
  return out;
}

std::size_t find_extra_field(const std::string& rec, std::size_t fixed, std::uint16_t id) {
  if (rec.size() < fixed) return std::string::npos;
  std::size_t name_len = u16(rec, fixed == 30 ? 26 : 28), extra_len = u16(rec, fixed == 30 ? 28 : 30);
  std::size_t x = fixed + name_len, end = std::min(rec.size(), x + extra_len);
  while (x < end && end - x >= 4) {
    std::uint16_t field = u16(rec, x), len = u16(rec, x + 2);
    if (end - x - 4 < len) break;
    if (field == id) return x;
    x += 4 + len;
  }
  return std::string::npos;
}

Result<std::vector<ZipDirEntry>> read_zip_directory_fd(int fd, ZipTail* tail) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(system_error_text(errno));
  auto read_at = [](void* ctx, std::uint64_t offset, std::size_t length) -> Result<std::string> {
    return pread_exact(*static_cast<int*>(ctx), offset, length);
  };
  return read_zip_directory(static_cast<std::uint64_t>(st.st_size), read_at, &fd, tail);
}

}  // namespace od::archives
