/*
 * Walks a tar stream in blocks of 512 bytes and calls the visitor once for each real entry, with a
 * reader limited to that entry's data. Headers that only describe the next entry (long names, long
 * link targets, PAX records) are remembered and used up by the entry that follows. After each
 * entry the walk skips what the visitor left unread plus the padding, so it stays on a block
 * boundary. The flag in a returned error tells a failure of the visitor (true) from one found by
 * the walk (false).
 */
#include "archives/tar_walker.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace od::archives {

namespace {

constexpr std::uint64_t kMaxMetaSize = 1u << 20;  // long names and PAX records beyond this are damage

// A name that fills its field completely has no closing zero, so the length is a limit too.
std::string field_text(const std::uint8_t* p, std::size_t n) {
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

bool is_zero_block(const std::uint8_t* b) {
  return std::all_of(b, b + 512, [](std::uint8_t c) { return c == 0; });
}

bool checksum_ok(const std::uint8_t* b) {
  auto stored = parse_tar_number(reinterpret_cast<const char*>(b + 148), 8);
  if (!stored) return false;
  std::uint64_t sum = 0;
  // The checksum was made with its own eight bytes counted as blanks, so they are counted that way
  // here, whatever they hold now.
  for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : b[i];
  return sum == *stored;
}

// The records of a PAX extended header that change where an entry's data lies and what it is called.
// An empty value cancels the record, so the header field counts again.
struct PaxRecords {
  std::optional<std::string> path, linkpath;
  std::optional<std::uint64_t> size;
  std::optional<std::int64_t> mtime;
};

std::optional<std::int64_t> pax_seconds(std::string_view v) {
  bool negative = !v.empty() && v.front() == '-';
  if (negative) v.remove_prefix(1);
  std::string_view whole = v.substr(0, v.find('.'));
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), n);
  if (ec != std::errc() || end != whole.data() + whole.size() || whole.empty() || n > INT64_MAX)
    return std::nullopt;
  // The fraction is dropped, so "1700000000.9" gives 1700000000 and "-1.5" gives -1.
  return negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
}

// "len key=value\n" records; a malformed record or size makes the header damaged, since readers that
// guessed differently would see other entries in the same bytes.
Result<PaxRecords> pax_records(const std::string& data) {
  PaxRecords out;
  std::size_t pos = 0;
  while (pos < data.size()) {
    // The length counts the whole record, its own digits and the line break included. In "12
    // path=a/b\n" the blank is at 2 and the equal sign at 7, so the key is the 4 characters from 3
    // and the value the 12 - 7 - 2 = 3 characters from 8.
    std::size_t len = 0;
    auto [end, ec] = std::from_chars(data.data() + pos, data.data() + data.size(), len);
    if (ec != std::errc() || len == 0 || len > data.size() - pos)
      return fail("ongeldige uitgebreide kopregel");
    std::string_view rec(data.data() + pos, len);
    pos += len;
    auto sp = rec.find(' ');
    auto eq = rec.find('=');
    // The digits must run right up to the blank; pos has already moved on, hence the subtraction.
    // The required line break at the end also keeps the value's length from going below zero.
    if (static_cast<std::size_t>(end - (data.data() + pos - len)) != sp || eq == std::string_view::npos ||
        eq < sp || rec.back() != '\n')
      return fail("ongeldige uitgebreide kopregel");
    std::string_view key = rec.substr(sp + 1, eq - sp - 1);
    std::string_view value = rec.substr(eq + 1, rec.size() - eq - 2);
    if (key == "path") {
      out.path = value.empty() ? std::nullopt : std::optional<std::string>(value);
    } else if (key == "linkpath") {
      out.linkpath = value.empty() ? std::nullopt : std::optional<std::string>(value);
    } else if (key == "size") {
      out.size.reset();
      if (value.empty()) continue;
      std::uint64_t n = 0;
      auto [vend, vec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (vec != std::errc() || vend != value.data() + value.size())
        return fail("ongeldige grootte in een uitgebreide kopregel");
      out.size = n;
    } else if (key == "mtime") {
      // An unreadable time is not damage, unlike a size: it only lets the header's own time count.
      out.mtime = pax_seconds(value);
    }
  }
  return out;
}

Result<std::string> read_meta(ByteReader& source, std::uint64_t size) {
  // Checked before the memory is reserved, because the size comes from the archive.
  if (size > kMaxMetaSize) return fail("te grote uitgebreide kopregel");
  std::string data(static_cast<std::size_t>(size), '\0');
  auto r = source.read_exact(reinterpret_cast<std::uint8_t*>(data.data()), data.size(),
                             "onverwacht einde van het archief");
  if (!r) return fail(r.error());
  // Data is filled up to whole blocks: 700 bytes are followed by 324 of padding, 512 by none.
  auto pad = (512 - size % 512) % 512;
  auto s = source.skip(pad, "onverwacht einde van het archief");
  if (!s) return fail(s.error());
  return data;
}

}  // namespace

std::optional<std::uint64_t> parse_tar_number(const char* field, std::size_t length) {
  auto u = reinterpret_cast<const unsigned char*>(field);
  // A set top bit means a binary number, most significant byte first, for values that octal digits
  // cannot hold. In a 12-byte field, 0x80, six zeros, 0x02 and four zeros make 2 * 2^32, which is
  // 8 GiB.
  if (length > 0 && (u[0] & 0x80)) {
    if (u[0] & 0x40) return std::nullopt;  // negative
    std::uint64_t v = u[0] & 0x3F;
    for (std::size_t i = 1; i < length; ++i) {
      if (v >> 56) return std::nullopt;
      v = (v << 8) | u[i];
    }
    return v;
  }
  std::size_t i = 0;
  while (i < length && (field[i] == ' ' || field[i] == 0)) ++i;
  std::size_t start = i;
  std::uint64_t v = 0;
  while (i < length && field[i] >= '0' && field[i] <= '7') {
    // Three more bits must still fit, or the value would silently wrap. "0000644" gives 6 * 64 + 4
    // * 8 + 4 = 420.
    if (v >> 61) return std::nullopt;
    v = v * 8 + static_cast<std::uint64_t>(field[i] - '0');
    ++i;
  }
  // A field without digits is unreadable, not zero; callers treat the two differently.
  if (i == start) return std::nullopt;
  while (i < length && (field[i] == ' ' || field[i] == 0)) ++i;
  if (i != length) return std::nullopt;
  return v;
}

std::optional<TarWalkError> walk_tar(ByteReader& source, const TarVisitor& visit) {
  auto walk_error = [](std::string text) { return TarWalkError{false, std::move(text)}; };
  std::uint8_t block[512];
  std::optional<std::string> long_name, long_link;
  PaxRecords pax;
  for (;;) {
    std::size_t got = 0;
    // One read may deliver less than a block, as a decompressor often does, so the block is
    // gathered in turns.
    while (got < sizeof block) {
      auto r = source.read(block + got, sizeof block - got);
      if (!r) return walk_error(r.error());
      if (*r == 0) break;
      got += *r;
    }
    if (got == 0) return std::nullopt;  // end without the closing zero blocks
    if (got < sizeof block) return walk_error("onverwacht einde van het archief");
    // Comes before the checksum test, which an empty block would fail. One such block is enough to
    // end the walk.
    if (is_zero_block(block)) return std::nullopt;
    if (!checksum_ok(block)) return walk_error("beschadigde kopregel (controlesom klopt niet)");

    char type = static_cast<char>(block[156]);
    if (type == 0) type = '0';
    // Not rejected yet when unreadable, since a PAX record may still supply the size.
    auto size = parse_tar_number(reinterpret_cast<const char*>(block + 124), 12);

    if (type == 'L' || type == 'K' || type == 'x') {
      if (!size) return walk_error("ongeldige grootte in een kopregel");
      auto meta = read_meta(source, *size);
      if (!meta) return walk_error(meta.error());
      std::string text = field_text(reinterpret_cast<const std::uint8_t*>(meta->data()), meta->size());
      if (type == 'L') {
        long_name = std::move(text);
      } else if (type == 'K') {
        long_link = std::move(text);
      } else {
        auto records = pax_records(*meta);
        if (!records) return walk_error(records.error());
        pax = std::move(*records);
      }
      continue;
    }
    // The size record of an extended header replaces the header's field, also when that field is
    // unreadable or too small for the data (as writers do for members over 8 GiB).
    if (pax.size) size = pax.size;
    // Without any usable size the entry counts as empty here, while entry.size stays unset so that
    // the visitor can see it.
    std::uint64_t data_size = size.value_or(0);
    // Links and devices carry no data whatever their size field says.
    if (type == '1' || type == '2' || type == '3' || type == '4' || type == '5' || type == '6') data_size = 0;
    if (type == 'g') {
      // Global records are not applied: readers disagree on them. Only their own data is passed over.
      pax = {};
      auto s = source.skip(data_size + (512 - data_size % 512) % 512, "onverwacht einde van het archief");
      if (!s) return walk_error(s.error());
      continue;
    }

    TarEntry entry;
    entry.type = type;
    entry.size = size;
    if (auto m = parse_tar_number(reinterpret_cast<const char*>(block + 136), 12);
        m && *m <= static_cast<std::uint64_t>(INT64_MAX)) {
      entry.mtime = static_cast<std::int64_t>(*m);
    }
    if (pax.mtime) entry.mtime = pax.mtime;
    if (pax.path) {
      entry.name = *pax.path;
    } else if (long_name) {
      entry.name = *long_name;
    } else {
      entry.name = field_text(block, 100);
      // Long paths are split over two fields: prefix "a/b" and name "c.txt" give "a/b/c.txt".
      if (std::memcmp(block + 257, "ustar", 5) == 0) {
        std::string prefix = field_text(block + 345, 155);
        if (!prefix.empty()) entry.name = prefix + "/" + entry.name;
      }
    }
    entry.link_name = pax.linkpath ? *pax.linkpath : long_link ? *long_link : field_text(block + 157, 100);
    // Cleared before the visit, as they hold for one entry only and would otherwise rename the
    // next.
    long_name.reset();
    long_link.reset();
    pax = {};

    LimitedReader data(source, data_size);
    if (auto r = visit(entry, data); !r) return TarWalkError{true, r.error()};
    // If the visitor read 400 of 1000 bytes, 600 are left and 24 of padding follow, so 624 are
    // skipped.
    auto s = source.skip(data.left() + (512 - data_size % 512) % 512, "onverwacht einde van het archief");
    if (!s) return walk_error(s.error());
  }
}

std::optional<TarWalkError> walk_tar_file(ByteReader& file, bool gz, const TarVisitor& visit) {
  if (!gz) return walk_tar(file, visit);
  // The walk itself is the same; it just reads the unpacked bytes.
  GzipReader z(file);
  return walk_tar(z, visit);
}

}  // namespace od::archives
