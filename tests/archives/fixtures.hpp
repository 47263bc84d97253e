// Archive builders for the tests: raw ZIP bytes (every header field under control), TAR blocks, gzip members,
// and libzip / libarchive writers for real coders and encryption.
#pragma once
#include <archive.h>
#include <archive_entry.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/temp_dir.hpp"

namespace od::test {

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes little-endian, low byte first, as ZIP wants it. The parameter is 32 bits wide but bits
// above 16 are dropped without notice, so a length of 70000 would come out as 4464.
inline void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline void put64(std::string& s, std::uint64_t v) {
  put32(s, static_cast<std::uint32_t>(v));
  put32(s, static_cast<std::uint32_t>(v >> 32));
}

// Plain aggregate that the tests fill by position, for example {name, data, date, time, flags}, so
// a new field belongs at the end.
struct RawZipEntry {
  std::string name;
  std::string data;                                    // stored as is (method 0)
  // DOS dates keep the years since 1980 above bit 9, the month in bits 5 to 8 and the day below:
  // 44 gives 2024. The time field has the hour from bit 11 and the minute from bit 5.
  std::uint16_t dos_date = (44 << 9) | (3 << 5) | 15;  // 2024-03-15
  std::uint16_t dos_time = (10 << 11) | (30 << 5);     // 10:30:00
  std::uint16_t flags = 0;
  std::uint32_t external = 0;
  std::uint16_t made_by = 0x031E;  // Unix
  bool bad_crc = false;
  std::uint16_t method = 0;
  // Nothing is compressed here: the caller supplies bytes that match `method`, while `data` still
  // provides the CRC and the uncompressed size.
  std::string compressed;   // with a method other than 0: the bytes stored for `data`
  bool zip64 = false;       // sizes and offset in ZIP64 extra fields, the 32-bit fields saturated
  bool descriptor = false;  // CRC and sizes in a data descriptor after the data (with its signature)
  std::string extra;        // further extra fields, in both headers
};

// A ZIP built byte by byte; ZIP64 end records when an entry uses ZIP64 or the count needs them.
inline std::string raw_zip(const std::vector<RawZipEntry>& entries, const std::string& comment = "") {
  std::string out, cd;
  // 0xFFFF in the 16-bit count is the marker for "look in the ZIP64 record", so 65535 entries
  // already need it.
  bool any_zip64 = entries.size() >= 0xFFFF;
  for (const auto& e : entries) {
    // The CRC covers the uncompressed data, also when `compressed` is what gets stored.
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    if (e.bad_crc) crc ^= 0xFFFFFFFF;
    // Taken before the local header is appended, because the central directory must point at the
    // header's first byte.
    std::uint64_t offset = out.size();
    const std::string& stored = e.method == 0 ? e.data : e.compressed;
    std::uint16_t flags = static_cast<std::uint16_t>(e.flags | (e.descriptor ? 0x0008 : 0));
    std::uint32_t narrow_size = e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(e.data.size());
    std::uint32_t narrow_stored = e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(stored.size());
    std::string local_extra, central_extra;
    if (e.zip64) {
      any_zip64 = true;
      // The explicit length keeps the zero bytes, which would otherwise end the literal. Tag
      // 0x0001 is followed by the payload length: 0x10 is two 8-byte sizes here, 0x18 below is
      // those two plus the offset.
      local_extra = std::string("\x01\x00\x10\x00", 4);
      put64(local_extra, e.descriptor ? 0 : e.data.size());
      put64(local_extra, e.descriptor ? 0 : stored.size());
      central_extra = std::string("\x01\x00\x18\x00", 4);
      // The ZIP64 field puts the uncompressed size first, while the fixed headers put the stored
      // size first. The offset has to come last.
      put64(central_extra, e.data.size());
      put64(central_extra, stored.size());
      put64(central_extra, offset);
    }
    local_extra += e.extra;
    central_extra += e.extra;
    out += "PK\x03\x04";
    put16(out, e.zip64 ? 45 : 20);
    put16(out, flags);
    put16(out, e.method);
    put16(out, e.dos_time);
    put16(out, e.dos_date);
    put32(out, e.descriptor ? 0 : crc);
    // With a descriptor the 32-bit sizes are zero, but a ZIP64 entry keeps 0xFFFFFFFF so that a
    // reader still consults the extra field.
    put32(out, e.descriptor && !e.zip64 ? 0 : narrow_stored);
    put32(out, e.descriptor && !e.zip64 ? 0 : narrow_size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, static_cast<std::uint32_t>(local_extra.size()));
    out += e.name + local_extra + stored;
    if (e.descriptor) {
      out += "PK\x07\x08";
      put32(out, crc);
      // The descriptor's sizes are 8 bytes wide for a ZIP64 entry and 4 otherwise, so this choice
      // must agree with the extra field written above.
      if (e.zip64) {
        put64(out, stored.size());
        put64(out, e.data.size());
      } else {
        put32(out, static_cast<std::uint32_t>(stored.size()));
        put32(out, static_cast<std::uint32_t>(e.data.size()));
      }
    }
    // Central records are gathered apart and appended after the last entry. They carry the real
    // CRC and sizes even when the local header left them to a descriptor.
    cd += "PK\x01\x02";
    put16(cd, e.made_by);
    put16(cd, e.zip64 ? 45 : 20);
    put16(cd, flags);
    put16(cd, e.method);
    put16(cd, e.dos_time);
    put16(cd, e.dos_date);
    put32(cd, crc);
    put32(cd, narrow_stored);
    put32(cd, narrow_size);
    put16(cd, static_cast<std::uint32_t>(e.name.size()));
    put16(cd, static_cast<std::uint32_t>(central_extra.size()));
    // Entry comment length, starting disk and internal attributes, all zero.
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put32(cd, e.external);
    put32(cd, e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(offset));
    cd += e.name + central_extra;
  }
  std::uint64_t cd_offset = out.size();
  out += cd;
  if (any_zip64) {
    // The locator further down needs the position of this record, so it is noted before the
    // signature goes out.
    std::uint64_t z64_at = out.size();
    out += "PK\x06\x06";
    // The record's size leaves out its signature and this field itself: 2 + 2 + 4 + 4 + 4 × 8 =
    // 44.
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, entries.size());
    put64(out, entries.size());
    put64(out, cd.size());
    put64(out, cd_offset);
    // The locator has a fixed size and must stand directly before the end record, since readers
    // find it by stepping back from there.
    out += "PK\x06\x07";
    put32(out, 0);
    put64(out, z64_at);
    put32(out, 1);
  }
  out += "PK\x05\x06";
  put16(out, 0);
  put16(out, 0);
  // Once ZIP64 is in play, the counts, the size and the offset are all saturated, which sends the
  // reader to the ZIP64 record for each of them.
  put16(out, any_zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  put16(out, any_zip64 ? 0xFFFF : static_cast<std::uint32_t>(entries.size()));
  put32(out, any_zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(cd.size()));
  put32(out, any_zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(cd_offset));
  put16(out, static_cast<std::uint32_t>(comment.size()));
  out += comment;
  return out;
}

struct TarItem {
  std::string name;
  char type = '0';
  std::string data;
  std::string link;
  std::uint64_t mtime = 1'700'000'000;
  // Copied raw, at most 12 bytes, so a test can write a size that octal digits cannot express. The
  // data that follows keeps its true length.
  std::string size_field;  // overrides the octal size when set
};

inline std::string tar_header(const std::string& name, char type, std::uint64_t size, std::uint64_t mtime,
                              const std::string& link = "", const std::string& size_field = "") {
  // Starting from zeros leaves unused fields empty and ends short strings. A name of exactly 100
  // bytes fills its field without a NUL, which the format allows.
  std::string h(512, '\0');
  std::memcpy(h.data(), name.data(), std::min<std::size_t>(name.size(), 100));
  std::snprintf(h.data() + 100, 8, "%07o", 0644);
  std::snprintf(h.data() + 108, 8, "%07o", 0);
  std::snprintf(h.data() + 116, 8, "%07o", 0);
  if (size_field.empty()) {
    std::snprintf(h.data() + 124, 12, "%011llo", static_cast<unsigned long long>(size));
  } else {
    std::memcpy(h.data() + 124, size_field.data(), std::min<std::size_t>(size_field.size(), 12));
  }
  std::snprintf(h.data() + 136, 12, "%011llo", static_cast<unsigned long long>(mtime));
  h[156] = type;
  std::memcpy(h.data() + 157, link.data(), std::min<std::size_t>(link.size(), 100));
  // The literal is split because "\000" in one piece would be read as a single octal escape, and
  // the version digits after the NUL would be lost.
  std::memcpy(h.data() + 257,
              "ustar\0"
              "00",
              8);
  // The checksum is defined with its own field counted as eight spaces, so this comes after the
  // other fields are filled and before the sum.
  std::memset(h.data() + 148, ' ', 8);
  unsigned sum = 0;
  // Unsigned bytes matter: with a signed char, a byte such as 0xE9 would lower the sum. The
  // largest sum, 512 × 255 = 130560, is 377000 in octal and fits the six digits.
  for (unsigned char c : h) sum += c;
  std::snprintf(h.data() + 148, 8, "%06o", sum);
  h[155] = ' ';
  return h;
}

inline std::string tar_padded(const std::string& data) {
  // The outer remainder keeps an exact multiple from getting a whole extra block: 1 byte gets 511
  // zeros, 512 bytes and empty data get none.
  return data + std::string((512 - data.size() % 512) % 512, '\0');
}

// Long names (> 100 bytes) get a GNU 'L' record first.
inline std::string tar_bytes(const std::vector<TarItem>& items) {
  std::string out;
  for (const auto& it : items) {
    std::string name = it.name;
    if (name.size() > 100) {
      // The closing NUL belongs to the record's data, so a name of 101 bytes gives a record of
      // size 102. The real header then follows with the name cut to 100 bytes.
      std::string ln = name + '\0';
      out += tar_header("././@LongLink", 'L', ln.size(), 0);
      out += tar_padded(ln);
      name = name.substr(0, 100);
    }
    out += tar_header(name, it.type, it.data.size(), it.mtime, it.link, it.size_field);
    out += tar_padded(it.data);
  }
  // Two zero blocks mark the end of a TAR.
  out += std::string(1024, '\0');
  return out;
}

inline std::string pax_record(const std::string& key, const std::string& value) {
  std::string body = " " + key + "=" + value + "\n";
  // The length counts its own digits, so it is searched upwards from the one-digit guess. "path"
  // with value "a" has an 8-byte body and gives 9; a 9-byte body cannot be 10, since two digits
  // make 11, and gives 11.
  std::size_t len = body.size() + 1;
  while (std::to_string(len).size() + body.size() != len) ++len;
  return std::to_string(len) + body;
}

// zlib's deflate: 15 + 16 frames it as gzip, -15 leaves raw deflate.
inline std::string zlib_compress(const std::string& data, int window_bits, int level = 6) {
  // Zeroing the struct leaves the allocator hooks null, which makes zlib use its own.
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  // deflateBound needs an initialised stream and gives the worst case, so the single Z_FINISH call
  // has room to finish. The buffer is cut to the real length afterwards.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string gzip_bytes(const std::string& data) { return zlib_compress(data, 15 + 16); }

struct ZipItem {
  std::string name;
  std::string data;
  bool dir = false;
  zip_int32_t method = ZIP_CM_DEFLATE;
  zip_uint16_t encryption = ZIP_EM_NONE;
};

// A ZIP written by libzip (deflate, bzip2, AES).
inline void libzip_write(const std::string& path, const std::vector<ZipItem>& items,
                         const char* password = nullptr) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open");
  for (const auto& it : items) {
    zip_int64_t idx;
    if (it.dir) {
      idx = zip_dir_add(z, it.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The 0 leaves the buffer with the caller and libzip does not copy it. It is read in
      // zip_close, so `items` must stay alive and unchanged until then.
      zip_source_t* s = zip_source_buffer(z, it.data.data(), it.data.size(), 0);
      idx = zip_file_add(z, it.name.c_str(), s, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), it.method, 0);
      if (it.encryption != ZIP_EM_NONE)
        zip_file_set_encryption(z, static_cast<zip_uint64_t>(idx), it.encryption, password);
    }
    if (idx < 0) throw std::runtime_error("zip add");
  }
  // libzip compresses, encrypts and writes the file here, so errors from those steps surface at
  // this point and not in the loop.
  if (zip_close(z) != 0) throw std::runtime_error(zip_strerror(z));
}

// `data` is written for regular files and `link` for symbolic links; for another type both are
// ignored.
struct LaItem {
  std::string name;
  std::string data;
  unsigned type = AE_IFREG;
  std::string link;
};

// An archive written by libarchive: 7z (format ARCHIVE_FORMAT_7ZIP) and friends.
inline void libarchive_write(const std::string& path, int format, const std::vector<LaItem>& items) {
  archive* a = archive_write_new();
  archive_write_set_format(a, format);
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) throw std::runtime_error("archive open");
  for (const auto& it : items) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, it.name.c_str());
    archive_entry_set_filetype(e, it.type);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_mtime(e, 1'700'000'000, 0);
    if (it.type == AE_IFLNK) archive_entry_set_symlink(e, it.link.c_str());
    // The size goes into the header before the data and has to match it; entries without data must
    // say 0.
    archive_entry_set_size(e, it.type == AE_IFREG ? static_cast<la_int64_t>(it.data.size()) : 0);
    archive_write_header(a, e);
    if (it.type == AE_IFREG) archive_write_data(a, it.data.data(), it.data.size());
    archive_entry_free(e);
  }
  // The 7z writer puts its directory out at close, so the file is not complete before this call.
  archive_write_close(a);
  archive_write_free(a);
}

// Every regular file below root, relative, sorted.
inline std::vector<std::string> files_below(const std::string& root) {
  std::vector<std::string> out;
  for (auto& p : std::filesystem::recursive_directory_iterator(root)) {
    if (!p.is_directory()) out.push_back(std::filesystem::relative(p.path(), root).string());
  }
  // Directory iteration has no fixed order, and the tests compare the result with a literal list.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace od::test
