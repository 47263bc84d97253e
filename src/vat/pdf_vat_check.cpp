/*
 * Stores a text under /Orvalde in the Info dictionary of a PDF by appending a new revision, and
 * reads it back. One route searches the whole file in memory; the other reads the head, the tail
 * and single objects through the cross-reference data, and answers unsure where it cannot decide.
 * Both collect the trailer facts and the old Info dictionary and pass them to compose_pdf_update,
 * which parses its own output before returning it. The append then checks the file against its
 * stamp first, since the offsets in the new revision count from the old file size.
 */
#include "vat/pdf_vat_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <limits>

#include "common/fd.hpp"
#include "common/file_io.hpp"
#include "common/hex.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"
#include "platform/replace_file.hpp"
#include "vat/pdf_xref.hpp"

namespace od::vat {

namespace {

constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_at(std::string_view bytes, std::size_t pos, std::string_view word) {
  // The position is tested first because substr throws when it starts beyond the end.
  return pos <= bytes.size() && bytes.substr(pos, word.size()) == word;
}

std::string decimal(std::uint64_t value) { return std::to_string(value); }

// Pads on the left, so 17 at width 10 becomes 0000000017; a longer number is not cut.
std::string zero_filled(std::uint64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// The last plain definition "n g obj << ... >>" in the file.
std::optional<std::string> find_plain_object(std::string_view bytes, PdfRef info) {
  std::size_t search = bytes.size();
  // Searches from the end, so the newest definition is met first. Fewer than three bytes cannot
  // hold "obj", and search - 3 would wrap.
  while (search >= 3) {
    auto hit = bytes.rfind("obj", search - 3);
    if (hit == std::string_view::npos) break;
    search = hit + 2;  // next rfind starts before this hit
    std::size_t after = hit + 3;
    if (after < bytes.size() && !is_pdf_space(static_cast<unsigned char>(bytes[after])) &&
        !is_pdf_delimiter(static_cast<unsigned char>(bytes[after]))) {
      continue;
    }
    // Walk back over: space, generation digits, space, number digits.
    std::size_t p = hit;
    // Moves p back over matching bytes and returns how many there were. In "7 0 obj" the hit is at
    // 4, and the walk leaves gen_start at 2 and num_start at 0.
    auto back_over = [&](auto predicate) {
      std::size_t start = p;
      while (p > 0 && predicate(bytes[p - 1])) --p;
      return start - p;
    };
    auto space = [](char c) { return is_pdf_space(static_cast<unsigned char>(c)); };
    // This also drops "endobj", where a letter stands directly before the hit.
    if (back_over(space) == 0) continue;
    std::size_t gen_start = p;
    if (back_over(is_digit) == 0) continue;
    gen_start = p;
    if (back_over(space) == 0) continue;
    if (back_over(is_digit) == 0) continue;
    std::size_t num_start = p;
    // The number must stand by itself: "x7 0 obj" does not define object 7.
    if (p > 0 && !is_pdf_space(static_cast<unsigned char>(bytes[p - 1])) &&
        !is_pdf_delimiter(static_cast<unsigned char>(bytes[p - 1]))) {
      continue;
    }
    auto number = parse_pdf_uint(bytes, num_start);
    auto generation = parse_pdf_uint(bytes, gen_start);
    if (!number || !generation || number->value != info.number || generation->value != info.generation) {
      continue;
    }
    std::size_t dict = skip_pdf_space(bytes, after);
    if (!starts_at(bytes, dict, "<<")) continue;
    // If the dictionary is broken the search goes on to an earlier definition.
    if (auto end = skip_pdf_dict(bytes, dict)) return std::string(bytes.substr(dict, *end - dict));
  }
  return std::nullopt;
}

// Info kept inside object streams (FlateDecode or unfiltered); the last match wins.
std::optional<std::string> find_in_object_streams(std::string_view bytes, std::uint32_t number) {
  std::optional<std::string> candidate;
  std::size_t from = 0;
  for (;;) {
    auto occurrence = bytes.find("/ObjStm", from);
    if (occurrence == std::string_view::npos) break;
    from = occurrence + 7;
    // An opening "<<" needs two bytes before the name, and occurrence - 2 must not wrap.
    if (occurrence < 2) continue;
    std::size_t lowest = occurrence >= 512 ? occurrence - 512 : 0;
    std::optional<std::size_t> open;
    // Looks back at most 512 bytes for the nearest "<<". The lower bound is tested inside the loop
    // because p is unsigned and lowest may be 0.
    for (std::size_t p = occurrence - 2;; --p) {
      if (bytes[p] == '<' && p + 1 < bytes.size() && bytes[p + 1] == '<') {
        open = p;
        break;
      }
      if (p == lowest) break;
    }
    if (!open) continue;
    auto dict_end = skip_pdf_dict(bytes, *open);
    auto dict = parse_pdf_dict(bytes, *open);
    if (!dict_end || !dict) continue;
    // The name was found by plain text search, so this confirms that it is the /Type of the
    // dictionary found.
    if (pdf_dict_get(*dict, "/Type") != std::optional<std::string_view>("/ObjStm")) continue;
    // Decode parameters such as predictors are not applied here, so such a stream is passed over,
    // as is one whose filter is anything but the bare name /FlateDecode.
    if (pdf_dict_get(*dict, "/DecodeParms")) continue;
    auto filter = pdf_dict_get(*dict, "/Filter");
    if (filter && *filter != "/FlateDecode") continue;
    auto n_text = pdf_dict_get(*dict, "/N");
    auto first_text = pdf_dict_get(*dict, "/First");
    if (!n_text || !first_text) continue;
    auto count = is_pdf_integer(*n_text);
    auto first = is_pdf_integer(*first_text);
    if (!count || !first) continue;

    std::size_t p = skip_pdf_space(bytes, *dict_end);
    if (!starts_at(bytes, p, "stream")) continue;
    p += 6;
    if (p < bytes.size() && bytes[p] == '\r') ++p;
    if (p < bytes.size() && bytes[p] == '\n') ++p;
    std::uint64_t length;
    auto length_text = pdf_dict_get(*dict, "/Length");
    // A /Length given as a reference such as "12 0 R" is no integer; the data then runs up to the
    // next "endstream".
    if (auto declared = length_text ? is_pdf_integer(*length_text) : std::nullopt) {
      length = *declared;
    } else if (auto end = find_endstream(bytes.substr(p))) {
      length = *end;
    } else {
      continue;
    }
    // A declared length reaching past the end is cut to the bytes that are there.
    std::string_view raw = bytes.substr(p, std::min<std::uint64_t>(length, bytes.size() - p));
    std::string inflated;
    std::string_view data = raw;
    if (filter) {
      auto out = inflate_capped(raw);
      if (!out) continue;
      inflated = std::move(*out);
      data = inflated;
    }
    // Besides refusing a bad /First, this keeps data.size() - *first from wrapping further down.
    if (*first > data.size()) continue;
    std::string_view header = data.substr(0, *first);
    if (!is_valid_utf8(header)) continue;
    auto numbers = pdf_integer_list(header);
    // The header holds pairs of object number and offset, the offsets counted from /First. With "7
    // 0 9 42" and /First 9, object 9 starts at 9 + 42 = 51. Numbers beyond the /N pairs are
    // ignored.
    std::size_t pairs = std::min<std::uint64_t>(numbers.size() / 2, *count);
    for (std::size_t i = 0; i < pairs; ++i) {
      if (numbers[2 * i] != number) continue;
      std::uint64_t offset = numbers[2 * i + 1];
      if (offset > data.size() - *first) continue;
      std::size_t at = skip_pdf_space(data, *first + offset);
      if (!starts_at(data, at, "<<")) continue;
      if (auto end = skip_pdf_dict(data, at)) candidate = std::string(data.substr(at, *end - at));
    }
  }
  return candidate;
}

void put_be(std::string& out, std::uint64_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Escapes just the bytes that would end, nest or alter the string; decode_pdf_literal passes all
// others through unchanged.
std::string escape_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// base is the file offset of bytes[0], so the same code reads a whole file, a window at its end or
// a freshly composed tail. Offsets in the PDF stay absolute and are reduced by base before use.
std::optional<TrailerFacts> read_trailer_facts(std::string_view bytes, std::uint64_t base) {
  // Each appended revision ends with its own startxref, so the last one belongs to the newest.
  auto startxref = bytes.rfind("startxref");
  if (startxref == std::string_view::npos) return std::nullopt;
  auto prev = parse_pdf_uint(bytes, skip_pdf_space(bytes, startxref + 9));
  // The cross-reference section must lie inside the given bytes; testing against base first keeps
  // the subtraction from wrapping.
  if (!prev || prev->value < base || prev->value - base >= bytes.size()) return std::nullopt;
  TrailerFacts facts;
  facts.prev = prev->value;
  std::size_t pos = skip_pdf_space(bytes, static_cast<std::size_t>(prev->value - base));
  if (pos >= bytes.size()) return std::nullopt;
  if (starts_at(bytes, pos, "xref")) {
    auto trailer = bytes.find("trailer", pos);
    if (trailer == std::string_view::npos) return std::nullopt;
    pos = skip_pdf_space(bytes, trailer + 7);
  } else {
    // Without the word "xref" the section must be a stream object like "12 0 obj << ... >>", with
    // "obj" inside the first 64 bytes and /Type /XRef in its dictionary.
    facts.stream_section = true;
    std::string_view window = bytes.substr(pos, 64);
    auto obj = window.find("obj");
    if (obj == std::string_view::npos) return std::nullopt;
    pos = skip_pdf_space(bytes, pos + obj + 3);
  }
  if (!starts_at(bytes, pos, "<<")) return std::nullopt;
  auto dict = parse_pdf_dict(bytes, pos);
  if (!dict) return std::nullopt;
  if (facts.stream_section && pdf_dict_get(*dict, "/Type") != std::optional<std::string_view>("/XRef")) {
    return std::nullopt;
  }
  auto size_text = pdf_dict_get(*dict, "/Size");
  auto root_text = pdf_dict_get(*dict, "/Root");
  auto size = size_text ? is_pdf_integer(*size_text) : std::nullopt;
  // /Size is a 32-bit count here; a larger one is refused rather than cut.
  if (!size || *size > kMaxU32 || !root_text || !parse_pdf_ref(*root_text)) return std::nullopt;
  facts.size = static_cast<std::uint32_t>(*size);
  // The reference is kept as written, since compose_pdf_update copies it into the new trailer.
  facts.root = std::string(*root_text);
  if (auto info = pdf_dict_get(*dict, "/Info")) facts.info = parse_pdf_ref(*info);
  if (auto id = pdf_dict_get(*dict, "/ID")) facts.id = std::string(*id);
  facts.encrypted = pdf_dict_get(*dict, "/Encrypt").has_value();
  return facts;
}

std::optional<std::string> find_info_dict(std::string_view bytes, PdfRef info) {
  if (auto plain = find_plain_object(bytes, info)) return plain;
  // Objects inside object streams have generation 0 by definition, so any other generation cannot
  // be there.
  if (info.generation != 0) return std::nullopt;
  return find_in_object_streams(bytes, info.number);
}

std::optional<PdfUpdate> build_pdf_update(std::string_view bytes, std::string_view text) {
  // Offsets of a file with bytes before its header are often counted from the
  // header; an update with absolute offsets would not match them.
  if (!starts_at(bytes, 0, "%PDF-")) return std::nullopt;
  // Appending to a certified document breaks its certification.
  if (bytes.find("/DocMDP") != std::string_view::npos) return std::nullopt;
  auto facts = read_trailer_facts(bytes);
  if (!facts || facts->encrypted) return std::nullopt;
  std::string old_dict;
  if (facts->info) {
    auto found = find_info_dict(bytes, *facts->info);
    // An Info dictionary that is named but not found stops the update, because a new one would
    // drop its entries.
    if (!found) return std::nullopt;
    old_dict = std::move(*found);
  }
  return compose_pdf_update(*facts, old_dict, bytes.size(), bytes.empty() ? '\n' : bytes.back(), text);
}

std::optional<PdfUpdate> compose_pdf_update(const TrailerFacts& facts_in, std::string_view old_dict,
                                            std::uint64_t file_size, char last, std::string_view text) {
  const TrailerFacts* facts = &facts_in;
  PdfDict entries;
  if (!old_dict.empty()) {
    auto parsed = parse_pdf_dict(old_dict, 0);
    if (!parsed) return std::nullopt;
    entries = std::move(*parsed);
  }

  // Without an Info dictionary the new object takes the number /Size, one above the highest in
  // use: size 12 gives object 12 and a new size of 13. An existing Info object 5 is written again
  // under its own number and the size stays 12.
  std::uint64_t n = facts->info ? facts->info->number : facts->size;
  std::uint64_t g = facts->info ? facts->info->generation : 0;
  std::uint64_t new_size = std::max<std::uint64_t>(facts->size, n + 1);
  if (new_size > kMaxU32) return std::nullopt;

  PdfUpdate update;
  std::string& out = update.tail;
  if (last != '\n' && last != '\r') out += '\n';
  // Taken after the separating line end, so it points at the object number. A file of 1000 bytes
  // that ends without a line end gives 1001.
  update.off = file_size + out.size();
  out += decimal(n) + " " + decimal(g) + " obj\n<<";
  for (const auto& entry : entries) {
    // The old check is left out, so the new dictionary holds the key once; the other entries are
    // copied byte for byte.
    if (entry.key == "/Orvalde") continue;
    out += ' ';
    out += entry.key;
    out += ' ';
    out += entry.value;
  }
  out += " /Orvalde (" + escape_literal(text) + ") >>\nendobj\n";
  // Must be taken before the cross-reference section is added, because startxref has to point at
  // its first byte.
  update.xoff = file_size + out.size();
  std::string id_piece = facts->id ? " /ID " + *facts->id : std::string();
  // /Prev links to the former section, through which a PDF reader finds the objects that are not
  // repeated here.
  std::string trailer_keys = "/Root " + facts->root + " /Info " + decimal(n) + " " + decimal(g) +
                             " R /Prev " + decimal(facts->prev) + id_piece;
  if (!facts->stream_section) {
    // One subsection with a single entry. The entry must be exactly 20 bytes: 10 for the offset, 5
    // for the generation, two spaces, the n and a two-byte line end.
    out += "xref\n" + decimal(n) + " 1\n" + zero_filled(update.off, 10) + " " + zero_filled(g, 5) +
           " n\r\ntrailer\n<< /Size " + decimal(new_size) + " " + trailer_keys + " >>\n";
  } else {
    // A cross-reference stream is an object too and takes the next free number. With Info object 5
    // and size 12 it becomes object 12, /Index is [5 1 12 1] and /Size 13.
    std::uint64_t m = new_size;
    if (update.off > kMaxU32 || update.xoff > kMaxU32 || m + 1 > kMaxU32) return std::nullopt;
    std::string data;
    // Two records of 1 + 4 + 2 bytes, matching /W and making up the /Length of 14: type 1 (in
    // use), offset, generation. The first is the Info object, the second this stream itself.
    data += '\x01';
    put_be(data, update.off, 4);
    put_be(data, g, 2);
    data += '\x01';
    put_be(data, update.xoff, 4);
    put_be(data, 0, 2);
    out += decimal(m) + " 0 obj\n<< /Type /XRef /Size " + decimal(m + 1) + " " + trailer_keys +
           " /W [1 4 2] /Index [" + decimal(n) + " 1 " + decimal(m) + " 1] /Length 14 >>\nstream\r\n" + data +
           "\r\nendstream\nendobj\n";
  }
  out += "startxref\n" + decimal(update.xoff) + "\n%%EOF\n";

  // Read the result back before it reaches the disk.
  auto check = read_trailer_facts(out, file_size);
  std::uint64_t written_size = facts->stream_section ? new_size + 1 : new_size;
  if (!check || check->prev != update.xoff || check->stream_section != facts->stream_section ||
      check->size != written_size || !check->info || check->info->number != n ||
      check->info->generation != g) {
    return std::nullopt;
  }
  std::string head = decimal(n) + " " + decimal(g) + " obj";
  if (!starts_at(out, update.off - file_size, head)) return std::nullopt;
  // Text that does not come back byte for byte, for example because it is not valid UTF-8, gives
  // no update.
  auto stored = read_pdf_vat_check(out);
  if (!stored || *stored != text) return std::nullopt;
  return update;
}

std::string decode_pdf_literal(std::string_view inner) {
  std::string out;
  out.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    char c = inner[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= inner.size()) break;  // a lone backslash at the end is dropped
    char e = inner[i];
    switch (e) {
      // A backslash before a line end joins the two lines and adds nothing; CR LF counts as one
      // line end.
      case '\n':
        break;
      case '\r':
        if (i + 1 < inner.size() && inner[i + 1] == '\n') ++i;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        // Takes up to three octal digits: "\101" is 65, the letter A, and "\0053" is byte 5
        // followed by the character 3. Values above 255 keep their low eight bits.
        if (e >= '0' && e <= '7') {
          unsigned value = static_cast<unsigned>(e - '0');
          for (int k = 0; k < 2 && i + 1 < inner.size() && inner[i + 1] >= '0' && inner[i + 1] <= '7'; ++k) {
            value = value * 8 + static_cast<unsigned>(inner[++i] - '0');
          }
          out += static_cast<char>(value & 0xFF);
        } else {
          // Any other escaped byte stands for itself, which undoes what escape_literal does to
          // parentheses and backslashes.
          out += e;
        }
    }
  }
  return out;
}

std::string decode_pdf_hex(std::string_view inner) {
  std::string out;
  int high = -1;
  for (char c : inner) {
    const int digit = hex_digit_value(c);
    // Characters that are no hex digits, such as line breaks, are skipped.
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      out += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  // A missing last digit counts as 0, so "417" gives the bytes 41 and 70.
  if (high >= 0) out += static_cast<char>(high * 16);
  return out;
}

std::string pdf_string_text(std::string_view bytes) {
  // Without the byte order mark FE FF the bytes are taken as UTF-8, the form in which
  // compose_pdf_update writes them.
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFE ||
      static_cast<unsigned char>(bytes[1]) != 0xFF) {
    return lossy_utf8(bytes);
  }
  std::string out;
  std::size_t count = (bytes.size() - 1) / 2;  // an odd last byte is padded with 00
  // Counts units from 1, behind the two-byte mark. For FE FF 00 41 42 there are two units, 0041
  // and 4200.
  auto unit = [&](std::size_t k) -> char16_t {
    std::size_t p = 2 + 2 * (k - 1);
    unsigned hi = static_cast<unsigned char>(bytes[p]);
    unsigned lo = p + 1 < bytes.size() ? static_cast<unsigned char>(bytes[p + 1]) : 0;
    return static_cast<char16_t>(hi << 8 | lo);
  };
  for (std::size_t k = 1; k <= count; ++k) {
    char16_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 <= count) {
      char16_t next = unit(k + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 10000 + F400 + 200 = 1F600 in hex. The extra ++k
        // skips the second half.
        append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(next) - 0xDC00));
        ++k;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      // Half a pair has no character of its own and becomes the replacement character.
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::optional<std::string> read_pdf_vat_check(std::string_view bytes) {
  std::size_t search = bytes.size();
  while (search > 0) {
    // Searches backwards so that the newest revision wins. An occurrence without a readable string
    // value is passed over in favour of an earlier one.
    auto hit = bytes.rfind("/Orvalde", search - 1);
    if (hit == std::string_view::npos) return std::nullopt;
    search = hit;
    std::size_t start = skip_pdf_space(bytes, hit + 8);
    auto end = skip_pdf_value(bytes, start);
    if (!end || *end <= start) continue;
    if (bytes[start] == '(') {
      // The end lies just past the closing bracket, so taking off 2 leaves the content without
      // both brackets.
      return pdf_string_text(decode_pdf_literal(bytes.substr(start + 1, *end - start - 2)));
    }
    if (bytes[start] == '<' && (start + 1 >= bytes.size() || bytes[start + 1] != '<')) {
      return pdf_string_text(decode_pdf_hex(bytes.substr(start + 1, *end - start - 2)));
    }
  }
  return std::nullopt;
}

namespace {

PlaceResult append_pdf_update(const std::string& path, const FileStamp& stamp, std::string_view tail) {
  // O_NONBLOCK: should the name meanwhile be a FIFO, the open fails instead of waiting for a reader.
  Fd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return write_failed({errno, std::generic_category()});
  const int fd = file.get();
  struct stat now {};
  // Checks the open descriptor rather than the path, so the file compared with the stamp is the
  // one written to.
  if (::fstat(fd, &now) != 0) return write_failed({errno, std::generic_category()});
  // Someone else saved the file since it was read: the offsets would be stale.
  if (static_cast<std::uint64_t>(now.st_size) != stamp.size || now.st_mtim.tv_sec != stamp.mtime.tv_sec ||
      now.st_mtim.tv_nsec != stamp.mtime.tv_nsec) {
    return write_failed(platform::ReplaceErrc::changed);
  }
  // The first error is kept in err, because the clean-up below may change errno.
  int err = write_all(fd, tail);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err != 0) {
    // Leave no partial revision behind.
    if (::ftruncate(fd, static_cast<off_t>(stamp.size)) == 0) ::fsync(fd);
    return write_failed({err, std::generic_category()});
  }
  return placed();  // the bytes are on disk already; closing adds nothing
}

}  // namespace

// Unsure means this route could not settle the matter and the caller may try another way; refused
// is final. Failed reads and unresolved objects therefore give unsure, while a wrong header,
// encryption or a certification gives refused.
IndexedUpdate build_pdf_update_indexed(const PdfFileReader& file, std::string_view text) {
  const IndexedUpdate unsure{IndexedOutcome::unsure, std::nullopt};
  const IndexedUpdate refused{IndexedOutcome::cannot_place, std::nullopt};
  auto head = file.read(0, 5);
  if (!head) return unsure;
  if (*head != "%PDF-") return refused;
  std::uint64_t size = file.size();
  // Reads the last 1024 bytes, or the whole file if it is shorter: a size of 5000 starts at 3976.
  std::uint64_t tail_start = size > 1024 ? size - 1024 : 0;
  auto tail = file.read(tail_start, size - tail_start);
  if (!tail || tail->empty()) return unsure;
  auto startxref = tail->rfind("startxref");
  if (startxref == std::string::npos) return unsure;
  auto prev = parse_pdf_uint(*tail, skip_pdf_space(*tail, startxref + 9));
  // The window from the cross-reference section to the end of the file is limited to 8 MiB to
  // bound the memory used.
  if (!prev || prev->value >= size || size - prev->value > (8u << 20)) return unsure;
  auto window = file.read(prev->value, size - prev->value);
  if (!window) return unsure;
  // The window starts at the section itself, so its own offset serves as base.
  auto facts = read_trailer_facts(*window, prev->value);
  if (!facts) return unsure;
  if (facts->encrypted) return refused;

  PdfXref xref(file, facts->prev);
  auto root = parse_pdf_ref(facts->root);
  auto catalog = root ? xref.object_dict(root->number, root->generation) : std::nullopt;
  if (!catalog) return unsure;
  // A certified document names its DocMDP signature in the catalog's /Perms.
  if (catalog->find("/DocMDP") != std::string::npos) return refused;
  auto entries = parse_pdf_dict(*catalog, 0);
  if (!entries) return unsure;
  if (auto perms = pdf_dict_get(*entries, "/Perms")) {
    // Permissions written directly in the catalog were covered by the search above; a reference
    // needs its object fetched.
    if (auto ref = parse_pdf_ref(*perms)) {
      auto dict = xref.object_dict(ref->number, ref->generation);
      if (!dict) return unsure;
      if (dict->find("/DocMDP") != std::string::npos) return refused;
    }
  }
  std::string old_dict;
  if (facts->info) {
    auto found = xref.object_dict(facts->info->number, facts->info->generation);
    // The lookup may miss an object that the search through the whole file would find, so this is
    // not a refusal.
    if (!found) return unsure;
    old_dict = std::move(*found);
  }
  auto update = compose_pdf_update(*facts, old_dict, size, tail->back(), text);
  if (!update) return unsure;
  return {IndexedOutcome::update, std::move(update)};
}

PlaceResult store_pdf_vat_check(const std::string& path, std::string_view bytes, const FileStamp& stamp,
                                std::string_view text) {
  auto update = build_pdf_update(bytes, text);
  if (!update) return cannot_place();
  // Passes on the stamp because the offsets in the tail hold just for a file of that size and
  // content.
  return append_pdf_update(path, stamp, update->tail);
}

// An empty result means nothing was written and the outcome is open; a result, good or bad, is
// final.
std::optional<PlaceResult> store_pdf_vat_check_indexed(const std::string& path, const FileStamp& stamp,
                                                       std::string_view text) {
  UserFile file;
  if (file.open(path)) return std::nullopt;
  const struct stat& st = file.status();
  IndexedUpdate built{IndexedOutcome::unsure, std::nullopt};
  // If the file no longer matches the stamp, built stays unsure and no update is composed.
  if (file.size() == stamp.size && st.st_mtim.tv_sec == stamp.mtime.tv_sec &&
      st.st_mtim.tv_nsec == stamp.mtime.tv_nsec) {
    built = build_pdf_update_indexed(PdfFileReader(file.fd(), stamp.size), text);
  }
  if (built.outcome == IndexedOutcome::unsure) return std::nullopt;
  if (built.outcome == IndexedOutcome::cannot_place) return cannot_place();
  // The path is opened again for writing and the stamp compared once more, which catches a change
  // made while the update was built.
  return append_pdf_update(path, stamp, built.update->tail);
}

}  // namespace od::vat
