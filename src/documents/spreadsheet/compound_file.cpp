#include "documents/spreadsheet/compound_file.hpp"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/file_io.hpp"
#include "documents/spreadsheet/cell_values.hpp"
#include "documents/spreadsheet/workbook_error.hpp"

namespace od::documents {

namespace {

constexpr char kMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;

std::uint32_t u32_at(std::string_view d, std::size_t at) {
  if (at + 4 > d.size()) fail_unreadable("het OLE-bestand is afgekapt");
  const auto* p = reinterpret_cast<const unsigned char*>(d.data() + at);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t u16_at(std::string_view d, std::size_t at) {
  if (at + 2 > d.size()) fail_unreadable("het OLE-bestand is afgekapt");
  const auto* p = reinterpret_cast<const unsigned char*>(d.data() + at);
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool is_compound_file(std::string_view head) {
  return head.size() >= 8 && std::memcmp(head.data(), kMagic, 8) == 0;
}

std::string read_workbook_file(const std::string& path, std::size_t cap) {
  std::string out;
  switch (read_whole_file(path, cap, out).problem) {
    case ReadOutcome::Problem::None:
      return out;
    case ReadOutcome::Problem::CannotOpen:
      fail_unreadable("het bestand kan niet worden geopend");
    case ReadOutcome::Problem::CannotRead:
      fail_unreadable("het bestand kan niet worden gelezen");
    case ReadOutcome::Problem::TooLarge:
      fail_unreadable("het bestand is te groot");
    case ReadOutcome::Problem::NotRegularFile:
      fail_unreadable("dit is geen gewoon bestand");
  }
  fail_unreadable("het bestand kan niet worden gelezen");
}

CompoundFile::CompoundFile(std::string data) : data_(std::move(data)) {
  const std::string_view d = data_;
  if (!is_compound_file(d) || d.size() < 512) fail_unreadable("geen OLE-bestand");
  const std::uint16_t shift = u16_at(d, 0x1E);
  if (shift != 9 && shift != 12) fail_unreadable("het OLE-bestand is beschadigd");
  sector_size_ = 1u << shift;
  mini_cutoff_ = u32_at(d, 0x38);
  const std::uint32_t fat_count = u32_at(d, 0x2C);
  const std::uint32_t first_dir = u32_at(d, 0x30);
  const std::uint32_t first_mini_fat = u32_at(d, 0x3C);
  std::uint32_t difat_next = u32_at(d, 0x44);

  const std::uint64_t sector_count = (d.size() + sector_size_ - 1) / sector_size_;
  std::vector<std::uint32_t> fat_sectors;
  for (std::uint32_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i)
    fat_sectors.push_back(u32_at(d, 0x4C + 4 * i));
  const std::uint32_t per_sector = sector_size_ / 4;
  for (std::uint64_t guard = 0; fat_sectors.size() < fat_count && difat_next < kEndOfChain - 3; ++guard) {
    if (guard > sector_count) fail_unreadable("het OLE-bestand is beschadigd");
    const std::size_t base = static_cast<std::size_t>(sector(difat_next));
    for (std::uint32_t i = 0; i + 1 < per_sector && fat_sectors.size() < fat_count; ++i)
      fat_sectors.push_back(u32_at(d, base + 4 * i));
    difat_next = u32_at(d, base + 4 * (per_sector - 1));
  }
  if (fat_sectors.size() > sector_count) fail_unreadable("het OLE-bestand is beschadigd");
  for (const std::uint32_t s : fat_sectors) {
    const std::size_t base = sector(s);
    for (std::uint32_t i = 0; i < per_sector; ++i) fat_.push_back(u32_at(d, base + 4 * i));
  }

  const std::string dir = read_chain(first_dir, UINT64_MAX, false);
  for (std::size_t at = 0; at + 128 <= dir.size(); at += 128) {
    Entry e;
    const std::uint16_t name_bytes = u16_at(dir, at + 0x40);
    const std::size_t units = name_bytes >= 2 && name_bytes <= 64 ? name_bytes / 2 - 1 : 0;
    append_utf16(e.name, reinterpret_cast<const unsigned char*>(dir.data() + at), units);
    e.type = static_cast<std::uint8_t>(dir[at + 0x42]);
    e.left = u32_at(dir, at + 0x44);
    e.right = u32_at(dir, at + 0x48);
    e.child = u32_at(dir, at + 0x4C);
    e.start = u32_at(dir, at + 0x74);
    e.size = u32_at(dir, at + 0x78);
    if (shift == 12) e.size |= static_cast<std::uint64_t>(u32_at(dir, at + 0x7C)) << 32;
    entries_.push_back(std::move(e));
  }
  if (entries_.empty() || entries_[0].type != 5) fail_unreadable("het OLE-bestand is beschadigd");
  if (first_mini_fat < kEndOfChain - 3) {
    const std::string mini = read_chain(first_mini_fat, UINT64_MAX, false);
    for (std::size_t at = 0; at + 4 <= mini.size(); at += 4) mini_fat_.push_back(u32_at(mini, at));
  }
  if (entries_[0].start < kEndOfChain - 3)
    mini_stream_ = read_chain(entries_[0].start, entries_[0].size, false);
}

std::uint32_t CompoundFile::sector(std::uint32_t index) const {
  const std::uint64_t offset = (static_cast<std::uint64_t>(index) + 1) * sector_size_;
  if (offset + sector_size_ > data_.size() + sector_size_ - 1 || offset >= data_.size())
    fail_unreadable("het OLE-bestand is beschadigd");
  return static_cast<std::uint32_t>(offset);
}

std::string CompoundFile::read_chain(std::uint32_t start, std::uint64_t size, bool mini) const {
  const std::vector<std::uint32_t>& table = mini ? mini_fat_ : fat_;
  const std::uint32_t unit = mini ? 64 : sector_size_;
  std::string out;
  std::uint32_t current = start;
  for (std::size_t steps = 0; current != kEndOfChain && out.size() < size; ++steps) {
    if (steps > table.size() || current >= table.size()) fail_unreadable("het OLE-bestand is beschadigd");
    const std::uint64_t want = std::min<std::uint64_t>(unit, size - out.size());
    if (mini) {
      const std::uint64_t at = static_cast<std::uint64_t>(current) * 64;
      if (at + want > mini_stream_.size()) fail_unreadable("het OLE-bestand is beschadigd");
      out.append(mini_stream_, at, want);
    } else {
      const std::size_t at = sector(current);
      out.append(data_, at, std::min<std::uint64_t>(want, data_.size() - at));
    }
    current = table[current];
  }
  if (size != UINT64_MAX && out.size() < size) fail_unreadable("het OLE-bestand is afgekapt");
  return out;
}

const CompoundFile::Entry* CompoundFile::find(std::string_view name) const {
  std::vector<std::uint32_t> pending{entries_[0].child};
  std::vector<bool> seen(entries_.size(), false);
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (id >= entries_.size() || seen[id]) continue;
    seen[id] = true;
    const Entry& e = entries_[id];
    if (e.type == 2 && same_name(e.name, name)) return &e;
    pending.push_back(e.left);
    pending.push_back(e.right);
  }
  return nullptr;
}

bool CompoundFile::has_stream(std::string_view name) const { return find(name) != nullptr; }

std::optional<std::string> CompoundFile::stream(std::string_view name) const {
  const Entry* e = find(name);
  if (e == nullptr) return std::nullopt;
  if (e->size < mini_cutoff_) return read_chain(e->start, e->size, true);
  return read_chain(e->start, e->size, false);
}

}  // namespace od::documents
