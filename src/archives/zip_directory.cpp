/*
 * Finds a ZIP file's end record by searching backwards from the end of the file, follows it to the
 * central directory and turns each record there into a ZipDirEntry for a visitor. The walk gets
 * its bytes through a read callback, so it does not depend on a file descriptor;
 * read_zip_directory collects its entries in a vector, and the descriptor variant supplies
 * pread_exact as the callback. Names stay raw during the walk. Decoding them is a separate step
 * that works on a finished entry and its stored record.
 */
#include "archives/zip_directory.hpp"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>

#include "common/io_error.hpp"
#include "common/unicode.hpp"

namespace od::archives {

namespace {

constexpr std::size_t kEocdSize = 22;
constexpr std::size_t kMaxComment = 0xFFFF;
// Bounds the memory of read_zip_directory, which keeps every entry; walk_zip_directory itself
// takes its limit from the caller.
constexpr std::uint64_t kMaxEntries = 2'000'000;
constexpr std::size_t kDirectoryPiece = std::size_t{1} << 20;

// Little-endian: bytes 34 12 give 0x1234. The casts to uint8_t keep bytes above 0x7F from being
// sign-extended, and the caller must make sure that both bytes exist.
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

// `read_at` must return exactly the bytes asked for, since offsets into its result are not checked
// again. `tail_out` is filled before the directory is examined, so it can hold values even when
// the walk fails.
Result<std::uint64_t> walk_zip_directory(std::uint64_t file_size, ReadAt read_at, void* context,
                                         const ZipEntryVisitor& visit, std::uint64_t max_count,
                                         ZipTail* tail_out) {
  if (file_size < kEocdSize) return fail("geen einde van de centrale map");
  std::size_t tail_len =
      static_cast<std::size_t>(std::min<std::uint64_t>(file_size, kEocdSize + kMaxComment));
  auto tail = read_at(context, file_size - tail_len, tail_len);
  if (!tail) return fail(tail.error());
  const std::string& t = *tail;
  std::size_t pos = std::string::npos;
  // Starts at the last position where a whole end record fits and goes down to 0, so the match
  // nearest the end of the file wins. With a 22-byte tail, i starts at 1 and the body sees only 0.
  for (std::size_t i = t.size() - kEocdSize + 1; i-- > 0;) {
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
  // A comment length that runs past the file is cut to the bytes that are there.
  if (tail_out)
    tail_out->comment = t.substr(pos + 22, std::min<std::size_t>(u16(t, pos + 20), t.size() - pos - 22));
  // One saturated field is enough to need the ZIP64 record, and then all three values are taken
  // from it. Its locator takes the 20 bytes directly before the end record.
  if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
    if (tail_out) tail_out->zip64 = true;
    if (eocd_offset < 20) return fail("ZIP64-verwijzing ontbreekt");
    auto loc = read_at(context, eocd_offset - 20, 20);
    if (!loc) return fail(loc.error());
    if (loc->compare(0, 4, "PK\x06\x07") != 0) return fail("ZIP64-verwijzing ontbreekt");
    std::uint64_t z64 = u64(*loc, 8);
    // Subtracting after the first test avoids z64 + 56, which could wrap for a huge offset; the
    // directory bounds below are tested the same way.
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
  // A record takes at least 46 bytes, so a 460-byte directory passes with at most 11 entries; a
  // count that is still too high fails in the loop when the bytes run out.
  if (count > max_count || count > cd_size / 46 + 1) return fail("onmogelijk aantal items");

  // The directory is read in pieces, so its size never decides the memory taken; a piece always holds a
  // whole record (at most 46 + 3 x 65,535 bytes).
  std::string c;
  // `p` is where the unread part of `c` begins, and `next` is the file offset of the first byte
  // not yet loaded.
  std::size_t p = 0;
  std::uint64_t next = cd_offset, cd_end = cd_offset + cd_size;
  // Answers whether n unread bytes are in `c`, loading at most one piece. That is enough: the
  // largest record is 196,651 bytes and a piece is 1,048,576, unless the directory ends first.
  // Loading drops the consumed bytes and resets `p` to 0, so positions in `c` taken before a call
  // are no longer valid after it.
  auto have = [&](std::size_t n) -> Result<bool> {
    if (c.size() - p >= n) return true;
    if (next == cd_end) return false;
    c.erase(0, p);
    p = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(cd_end - next, kDirectoryPiece));
    auto more = read_at(context, next, want);
    if (!more) return fail(more.error());
    next += want;
    c += *more;
    return c.size() >= n;
  };
  ZipDirEntry e;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto fixed = have(46);
    if (!fixed) return fail(fixed.error());
    if (!*fixed || c.compare(p, 4, "PK\x01\x02") != 0) return fail("beschadigde centrale map");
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
    std::size_t record_len = 46 + name_len + extra_len + comment_len;
    auto whole = have(record_len);
    if (!whole) return fail(whole.error());
    if (!*whole) return fail("beschadigde centrale map");
    e.name.assign(c, p + 46, name_len);
    // ZIP64 extended information: only the fields whose 32-bit value is saturated are present.
    std::size_t x = p + 46 + name_len, x_end = x + extra_len;
    // `x` never passes `x_end`, because a field that overruns the area ends the scan before `x`
    // moves; the unsigned subtraction therefore cannot wrap.
    while (x_end - x >= 4) {
      std::uint16_t id = u16(c, x), len = u16(c, x + 2);
      if (x_end - x - 4 < len) break;
      if (id == 0x0001) {
        std::size_t f = x + 4, f_end = f + len;
        // Takes the next 8 bytes only for a saturated value, so the three calls must keep this
        // order. When just local_offset is saturated, the first two leave `f` alone and the third
        // reads the field's first 8 bytes. If the field is too short, the 32-bit value stays.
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
    e.central_record.assign(c, p, record_len);
    p += record_len;
    // Stopping early still returns the end record's count, so a caller that needs to know whether
    // it saw everything must count its visits.
    if (!visit(e)) break;
  }
  return count;
}

Result<std::vector<ZipDirEntry>> read_zip_directory(std::uint64_t file_size, ReadAt read_at, void* context,
                                                    ZipTail* tail_out) {
  std::vector<ZipDirEntry> entries;
  auto walked = walk_zip_directory(
      file_size, read_at, context,
      [&](ZipDirEntry& e) {
        // A copy is needed because the walk overwrites the same entry for the next record.
        entries.push_back(e);
        return true;
      },
      kMaxEntries, tail_out);
  if (!walked) return fail(walked.error());
  return entries;
}

namespace {

// Code page 437 as the ZIP library maps it, the graphic forms of the control bytes included.
constexpr std::uint16_t kCp437[256] = {
    0x0000, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9, 0x2642, 0x2640,
    0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002a, 0x002b, 0x002c, 0x002d, 0x002e, 0x002f, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003a, 0x003b, 0x003c, 0x003d, 0x003e, 0x003f, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004a, 0x004b, 0x004c, 0x004d,
    0x004e, 0x004f, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005a,
    0x005b, 0x005c, 0x005d, 0x005e, 0x005f, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006a, 0x006b, 0x006c, 0x006d, 0x006e, 0x006f, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007a, 0x007b, 0x007c, 0x007d, 0x007e, 0x2302, 0x00c7, 0x00fc,
    0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4,
    0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6, 0x00dc, 0x00a2,
    0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf,
    0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534, 0x252c,
    0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584,
    0x258c, 0x2590, 0x2580, 0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398,
    0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7,
    0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0};

enum class NameCoding { Ascii, Utf8, Cp437 };

// The library's guess: printable ASCII (and CR, LF, tab) only, else UTF-8 when every other byte starts a
// sequence whose continuation bytes all follow, else code page 437. Overlong forms and surrogates pass.
NameCoding guess_coding(std::string_view s) {
  NameCoding coding = NameCoding::Ascii;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    if ((c > 31 && c < 128) || c == '\r' || c == '\n' || c == '\t') continue;
    coding = NameCoding::Utf8;
    // The lead byte gives the number of continuation bytes: C3 needs one, E2 two, F0 three. A
    // stray continuation byte or another control byte gives 0 and settles on code page 437.
    std::size_t more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    if (more == 0 || i + more >= s.size()) return NameCoding::Cp437;
    for (std::size_t j = 1; j <= more; ++j)
      if ((static_cast<std::uint8_t>(s[i + j]) & 0xC0) != 0x80) return NameCoding::Cp437;
    i += more;
  }
  return coding;
}

std::string cut_at_nul(std::string s) {
  // Without a NUL, find gives npos and min keeps the full size.
  s.resize(std::min(s.size(), s.find('\0')));
  return s;
}

}  // namespace

std::optional<std::string> zip_entry_name(const ZipDirEntry& e) {
  // The library reads a stored NUL as a space, before anything else looks at the name.
  std::string raw = e.name;
  std::replace(raw.begin(), raw.end(), '\0', ' ');
  if ((e.flags & 0x0800) && guess_coding(raw) == NameCoding::Cp437) return std::nullopt;
  // This field is consulted for flagged names too, and a match wins over the stored name. Its data
  // is a version byte, the CRC-32 of the stored name and then the Unicode name; the CRC rules out
  // a field left over from a different name.
  std::size_t at = find_extra_field(e.central_record, 46, 0x7075);
  if (at != std::string::npos) {
    const std::string& r = e.central_record;
    std::size_t len = u16(r, at + 2);
    const auto crc = static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())));
    if (len >= 5 && static_cast<std::uint8_t>(r[at + 4]) == 1 && u32(r, at + 5) == crc) {
      std::string unicode = r.substr(at + 9, len - 5);
      if (guess_coding(unicode) != NameCoding::Cp437) return cut_at_nul(std::move(unicode));
    }
  }
  if ((e.flags & 0x0800) || guess_coding(raw) != NameCoding::Cp437) return raw;
  std::string out;
  // Byte 0x82, for example, becomes U+00E9.
  for (unsigned char c : raw) append_utf8(out, kCp437[c]);
  return out;
}

Result<std::string> pread_exact(int fd, std::uint64_t offset, std::size_t length) {
  std::string out(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    // pread may return fewer bytes than asked, hence the loop; it also leaves the descriptor's
    // file position alone.
    ssize_t n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(system_error_text(errno));
    if (n == 0) return fail("onverwacht einde van het bestand");
    got += static_cast<std::size_t>(n);
  }
  return out;
}

// Returns the position of the field's id, so its data starts 4 bytes further on and lies wholly
// inside `rec`.
std::size_t find_extra_field(const std::string& rec, std::size_t fixed, std::uint16_t id) {
  if (rec.size() < fixed) return std::string::npos;
  std::size_t name_len = u16(rec, fixed == 30 ? 26 : 28), extra_len = u16(rec, fixed == 30 ? 28 : 30);
  std::size_t x = fixed + name_len, end = std::min(rec.size(), x + extra_len);
  // A name length that runs past the record puts `x` beyond `end`, so x < end must be tested
  // before the subtraction.
  while (x < end && end - x >= 4) {
    std::uint16_t field = u16(rec, x), len = u16(rec, x + 2);
    if (end - x - 4 < len) break;
    if (field == id) return x;
    x += 4 + len;
  }
  return std::string::npos;
}

// The descriptor stays the caller's to close. Passing &fd as context works because the walk
// finishes before this function returns.
Result<std::vector<ZipDirEntry>> read_zip_directory_fd(int fd, ZipTail* tail) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(system_error_text(errno));
  auto read_at = [](void* ctx, std::uint64_t offset, std::size_t length) -> Result<std::string> {
    return pread_exact(*static_cast<int*>(ctx), offset, length);
  };
  return read_zip_directory(static_cast<std::uint64_t>(st.st_size), read_at, &fd, tail);
}

}  // namespace od::archives
