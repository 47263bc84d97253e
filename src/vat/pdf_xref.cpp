/*
 * Looks up one object by number through the cross-reference sections of a PDF and returns the
 * bytes of its dictionary, reading windows of the file rather than all of it. object_dict asks
 * find for the entry; find starts at last_section_ and follows /Prev back, with section choosing
 * the table or the stream parser for each step. The entry then leads either to a place in the file
 * or into an object stream, which takes a second find. The lookups are const and keep no results,
 * so each one walks the chain again. Failure comes back as an empty result, with no word on
 * whether the object is absent or the file unreadable.
 */
#include "vat/pdf_xref.hpp"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <set>

#include "common/unicode.hpp"
#include "vat/pdf_syntax.hpp"

namespace od::vat {

namespace {

// Bounds both the /Length accepted for a stream and the size it may inflate to: 64 MiB.
constexpr std::size_t kInflateCap = 64u << 20;
// Dictionaries are tried in a 64 KiB window first; the 16 MiB window is read only when the
// dictionary does not parse or close in the small one.
constexpr std::uint64_t kDictWindow = 64u << 10;
constexpr std::uint64_t kLargeDictWindow = 16u << 20;

bool starts_at(std::string_view bytes, std::size_t pos, std::string_view word) {
  // The position test comes first because substr throws when pos is past the end. A word cut off
  // by the end of bytes compares unequal.
  return pos <= bytes.size() && bytes.substr(pos, word.size()) == word;
}

// Gives nothing both for a missing key and for a value that is no integer; callers that must tell
// these apart, as for /Prev, call pdf_dict_get themselves.
std::optional<std::uint64_t> dict_uint(const PdfDict& dict, std::string_view key) {
  auto value = pdf_dict_get(dict, key);
  return value ? is_pdf_integer(*value) : std::nullopt;
}

// An absent key and a value without brackets both give an empty list, which the callers reject
// through their size checks.
std::vector<std::uint64_t> dict_array(const PdfDict& dict, std::string_view key) {
  auto value = pdf_dict_get(dict, key);
  if (!value || value->size() < 2 || value->front() != '[' || value->back() != ']') return {};
  return pdf_integer_list(value->substr(1, value->size() - 2));
}

struct ParsedDict {
  PdfDict entries;
  std::size_t end;  // in the chunk
};

// The dictionary that starts at pos of chunk; the chunk's views stay valid.
std::optional<ParsedDict> dict_at(std::string_view chunk, std::size_t pos) {
  if (!starts_at(chunk, pos, "<<")) return std::nullopt;
  auto end = skip_pdf_dict(chunk, pos);
  auto dict = parse_pdf_dict(chunk, pos);
  if (!end || !dict) return std::nullopt;
  // end lies just past the closing ">>", so the search for "stream" can go on from there.
  return ParsedDict{std::move(*dict), *end};
}

// Data start after "stream", one optional CR and one optional LF.
std::optional<std::size_t> stream_data_start(std::string_view chunk, std::size_t dict_end) {
  std::size_t p = skip_pdf_space(chunk, dict_end);
  if (!starts_at(chunk, p, "stream")) return std::nullopt;
  p += 6;
  // What follows is binary, so at most one CR and one LF are dropped; a general whitespace skip
  // could swallow data bytes that look like blanks.
  if (p < chunk.size() && chunk[p] == '\r') ++p;
  if (p < chunk.size() && chunk[p] == '\n') ++p;
  return p;
}

// Undoes the PNG row predictors of a cross-reference stream (one byte per sample).
std::optional<std::string> unpredict_png(std::string_view data, std::size_t columns) {
  if (columns == 0) return std::nullopt;
  // Each row carries its filter byte in front, so three columns take four bytes. A length that is
  // no multiple of this is refused, which also keeps the substr below to full rows.
  std::size_t row = columns + 1;
  if (data.size() % row != 0) return std::nullopt;
  std::string out;
  out.reserve(data.size() / row * columns);
  // The row above the first one counts as all zeros.
  std::string previous(columns, '\0');
  for (std::size_t r = 0; r < data.size(); r += row) {
    auto filter = static_cast<unsigned char>(data[r]);
    std::string current(data.substr(r + 1, columns));
    for (std::size_t i = 0; i < columns; ++i) {
      // The neighbours are already decoded bytes: left comes from current as filled so far, up
      // from the finished row before. With filter 2, the rows 01 00 10 and 00 00 05 (hex) become
      // 01 00 10 and 01 00 15.
      unsigned left = i > 0 ? static_cast<unsigned char>(current[i - 1]) : 0;
      unsigned up = static_cast<unsigned char>(previous[i]);
      unsigned upper_left = i > 0 ? static_cast<unsigned char>(previous[i - 1]) : 0;
      unsigned add;
      switch (filter) {
        case 0:
          add = 0;
          break;
        case 1:
          add = left;
          break;
        case 2:
          add = up;
          break;
        case 3:
          add = (left + up) / 2;
          break;
        case 4: {
          int p = static_cast<int>(left + up) - static_cast<int>(upper_left);
          int pa = std::abs(p - static_cast<int>(left));
          int pb = std::abs(p - static_cast<int>(up));
          int pc = std::abs(p - static_cast<int>(upper_left));
          // Takes the neighbour nearest to p; ties go to left, then up. For left 10, up 20 and
          // upper_left 12, p is 18 and the distances are 8, 2 and 6, so up is added.
          add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upper_left;
          break;
        }
        default:
          return std::nullopt;
      }
      current[i] = static_cast<char>((static_cast<unsigned char>(current[i]) + add) & 0xFF);
    }
    out += current;
    previous = std::move(current);
  }
  return out;
}

// Big-endian number of width bytes: 01 02 gives 258, and width 0 gives 0. The result holds eight
// bytes at most, which is why stream_section refuses wider fields.
std::uint64_t field(std::string_view row, std::size_t from, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = v << 8 | static_cast<unsigned char>(row[from + i]);
  return v;
}

}  // namespace

// Inflates zlib data up to kInflateCap. Longer output is cut at the cap and still returned as a
// success, so callers must check their offsets against the size they get; damaged or incomplete
// input gives nothing.
std::optional<std::string> inflate_capped(std::string_view data) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  std::string out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  // avail_in can be narrower than size_t, so the length is clamped rather than wrapped.
  zs.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), std::numeric_limits<uInt>::max()));
  char chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    status = inflate(&zs, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    std::size_t produced = sizeof chunk - zs.avail_out;
    if (out.size() + produced > kInflateCap) {
      out.append(chunk, kInflateCap - out.size());
      // Marks the cut output as complete, so that the test after the loop lets it through.
      status = Z_STREAM_END;
      break;
    }
    out.append(chunk, produced);
    if (produced == 0 && zs.avail_in == 0 && status == Z_OK) status = Z_BUF_ERROR;  // input ended early
  }
  // Errors leave the loop by break, not return, so that the zlib state is freed on every path.
  inflateEnd(&zs);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// Returns nothing only on a read error. At or past the end of the file the result is empty, and
// near the end it is shorter than asked, so callers that need an exact length compare sizes.
std::optional<std::string> PdfFileReader::read(std::uint64_t offset, std::uint64_t length) const {
  if (offset >= size_) return std::string();
  length = std::min(length, size_ - offset);
  std::string out(static_cast<std::size_t>(length), '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    // pread may deliver less than requested, hence the loop; it also leaves the descriptor's own
    // file position alone.
    ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

// Walks the subsection headers of a table, jumping over their rows, until the trailer. ok is set
// only there, so an entry found on the way counts only if the trailer can be read too.
PdfXref::SectionResult PdfXref::classic_section(std::uint64_t offset, std::uint32_t number) const {
  SectionResult result;
  auto head = file_.read(offset, 64);
  if (!head) return result;
  std::size_t p = skip_pdf_space(*head, 0);
  if (!starts_at(*head, p, "xref")) return result;
  std::uint64_t pos = offset + p + 4;
  for (int guard = 0; guard < 1'000'000; ++guard) {
    auto chunk = file_.read(pos, 128);
    if (!chunk) return result;
    std::size_t q = skip_pdf_space(*chunk, 0);
    if (starts_at(*chunk, q, "trailer")) {
      std::uint64_t at = pos + q + 7;
      // A dictionary that does not parse in the first window may just be cut off, so the larger
      // one gets a try before giving up.
      for (std::uint64_t window : {kDictWindow, kLargeDictWindow}) {
        auto text = file_.read(at, window);
        if (!text) return result;
        auto dict = dict_at(*text, skip_pdf_space(*text, 0));
        if (!dict) continue;
        if (auto prev = pdf_dict_get(dict->entries, "/Prev")) {
          result.prev = is_pdf_integer(*prev);
          // A /Prev that is present but unreadable fails the section; treating it as absent would
          // end the chain early and hide older entries.
          if (!result.prev) return result;
        }
        result.xref_stream = dict_uint(dict->entries, "/XRefStm");
        result.ok = true;
        return result;
      }
      return result;
    }
    auto first = parse_pdf_uint(*chunk, q);
    if (!first) return result;
    std::size_t c = skip_pdf_space(*chunk, first->end);
    auto count = parse_pdf_uint(*chunk, c);
    if (!count || c == first->end) return result;
    std::size_t entries = skip_pdf_space(*chunk, count->end);
    if (entries >= chunk->size()) return result;
    if (!result.entry && number >= first->value && number - first->value < count->value) {
      // Rows are 20 bytes each, so the wanted one is read directly: in a subsection "10 5", number
      // 12 starts 40 bytes after the first row. Only the first 18 bytes are examined: ten digits,
      // a space, five digits, a space and the kind.
      auto row = file_.read(pos + entries + (number - first->value) * 20, 20);
      if (!row || row->size() < 18 || (*row)[10] != ' ' || (*row)[16] != ' ') return result;
      auto at = parse_pdf_uint(*row, 0);
      auto gen = parse_pdf_uint(*row, 11);
      char kind = (*row)[17];
      if (!at || !gen || at->end != 10 || gen->end != 16 || (kind != 'n' && kind != 'f')) return result;
      result.entry = XrefEntry{kind == 'n' ? 1u : 0u, at->value, gen->value};
    }
    // More rows than the file could hold are refused, which also keeps the product below from
    // overflowing.
    if (count->value > file_.size() / 20) return result;
    pos += entries + count->value * 20;
  }
  return result;
}

// Reads a section stored as a stream object: checks its dictionary, unpacks the data, then picks
// the row for number. As in classic_section, ok stays false on every early return.
PdfXref::SectionResult PdfXref::stream_section(std::uint64_t offset, std::uint32_t number) const {
  SectionResult result;
  auto chunk = file_.read(offset, kDictWindow);
  if (!chunk) return result;
  std::size_t p = skip_pdf_space(*chunk, 0);
  auto obj = std::string_view(*chunk).substr(p, 64).find("obj");
  if (obj == std::string_view::npos) return result;
  auto dict = dict_at(*chunk, skip_pdf_space(*chunk, p + obj + 3));
  if (!dict || pdf_dict_get(dict->entries, "/Type") != std::optional<std::string_view>("/XRef"))
    return result;
  auto widths = dict_array(dict->entries, "/W");
  auto size = dict_uint(dict->entries, "/Size");
  auto length = dict_uint(dict->entries, "/Length");
  if (widths.size() != 3 || !size || !length || *length > kInflateCap) return result;
  for (auto w : widths) {
    if (w > 8) return result;
  }
  // Without /Index the rows cover the numbers from 0 up to /Size.
  auto index = pdf_dict_get(dict->entries, "/Index") ? dict_array(dict->entries, "/Index")
                                                     : std::vector<std::uint64_t>{0, *size};
  if (index.empty() || index.size() % 2 != 0) return result;
  auto filter = pdf_dict_get(dict->entries, "/Filter");
  if (filter && *filter != "/FlateDecode") return result;
  std::uint64_t columns = 0;
  if (auto parms_text = pdf_dict_get(dict->entries, "/DecodeParms")) {
    auto parms = parse_pdf_dict(*parms_text, 0);
    if (!parms) return result;
    auto predictor = dict_uint(*parms, "/Predictor").value_or(1);
    auto colors = dict_uint(*parms, "/Colors").value_or(1);
    auto bits = dict_uint(*parms, "/BitsPerComponent").value_or(8);
    // Only one-byte samples are handled, either unpredicted or with the PNG predictors (10 and
    // up); for those the filter byte of each row decides, not the exact predictor number.
    if (colors != 1 || bits != 8 || (predictor != 1 && predictor < 10)) return result;
    if (predictor >= 10) columns = dict_uint(*parms, "/Columns").value_or(1);
  }
  auto start = stream_data_start(*chunk, dict->end);
  if (!start) return result;
  auto raw = file_.read(offset + *start, *length);
  if (!raw || raw->size() != *length) return result;
  std::string data = std::move(*raw);
  if (filter) {
    auto out = inflate_capped(data);
    if (!out) return result;
    data = std::move(*out);
  }
  if (columns > 0) {
    auto out = unpredict_png(data, columns);
    if (!out) return result;
    data = std::move(*out);
  }
  std::size_t row = widths[0] + widths[1] + widths[2];
  if (row == 0) return result;
  // Rows of all subsections lie back to back. With /W [1 2 1] and /Index [0 3 10 5], number 12 is
  // row 3 + 2 = 5 and starts at byte 20.
  std::uint64_t rows_before = 0;
  for (std::size_t i = 0; i + 1 < index.size(); i += 2) {
    std::uint64_t first = index[i], count = index[i + 1];
    if (number >= first && number - first < count) {
      std::uint64_t at = (rows_before + (number - first)) * row;
      if (at + row > data.size()) return result;
      std::string_view r = std::string_view(data).substr(at, row);
      // A type field of width 0 means type 1, an object at a file offset.
      unsigned type = widths[0] == 0 ? 1u : static_cast<unsigned>(field(r, 0, widths[0]));
      result.entry =
          XrefEntry{type, field(r, widths[0], widths[1]), field(r, widths[0] + widths[1], widths[2])};
      break;
    }
    rows_before += count;
  }
  if (auto prev = pdf_dict_get(dict->entries, "/Prev")) {
    result.prev = is_pdf_integer(*prev);
    if (!result.prev) return result;
  }
  result.ok = true;
  return result;
}

PdfXref::SectionResult PdfXref::section(std::uint64_t offset, std::uint32_t number) const {
  auto head = file_.read(offset, 64);
  if (!head) return {};
  if (starts_at(*head, skip_pdf_space(*head, 0), "xref")) return classic_section(offset, number);
  return stream_section(offset, number);
}

// Newest section first, and the first one that lists number wins. A free entry (type 0) is a hit
// as well, so a number freed by an update is not revived from an older section.
std::optional<XrefEntry> PdfXref::find(std::uint32_t number) const {
  std::set<std::uint64_t> seen;
  std::optional<std::uint64_t> next = last_section_;
  while (next) {
    // A /Prev chain that returns to a visited offset would never end; seen stops it and also
    // limits the walk to 4096 sections.
    if (!seen.insert(*next).second || seen.size() > 4096) return std::nullopt;
    auto s = section(*next, number);
    if (!s.ok) return std::nullopt;
    if (s.entry) return s.entry;
    if (s.xref_stream) {
      // The extra stream named by /XRefStm ranks after its table but before older sections. Its
      // own /Prev is ignored; the walk goes on with that of the table.
      auto hybrid = stream_section(*s.xref_stream, number);
      if (!hybrid.ok) return std::nullopt;
      if (hybrid.entry) return hybrid.entry;
    }
    next = s.prev;
  }
  return std::nullopt;
}

std::optional<std::string> PdfXref::object_dict(std::uint32_t number, std::uint16_t generation) const {
  auto entry = find(number);
  if (!entry) return std::nullopt;
  if (entry->type == 1) {
    // For type 1, second is the file offset and third the generation. Both numbers are checked
    // again in the object header, so an offset that leads to another object is refused.
    if (entry->third != generation) return std::nullopt;
    for (std::uint64_t window : {kDictWindow, kLargeDictWindow}) {
      auto chunk = file_.read(entry->second, window);
      if (!chunk) return std::nullopt;
      auto n = parse_pdf_uint(*chunk, 0);
      if (!n || n->value != number) return std::nullopt;
      std::size_t g_at = skip_pdf_space(*chunk, n->end);
      auto g = parse_pdf_uint(*chunk, g_at);
      if (!g || g_at == n->end || g->value != generation) return std::nullopt;
      std::size_t obj = skip_pdf_space(*chunk, g->end);
      if (obj == g->end || !starts_at(*chunk, obj, "obj")) return std::nullopt;
      std::size_t at = skip_pdf_space(*chunk, obj + 3);
      if (!starts_at(*chunk, at, "<<")) return std::nullopt;
      if (auto end = skip_pdf_dict(*chunk, at)) return chunk->substr(at, *end - at);
      // A chunk shorter than the window already reached the end of the file, so a larger window
      // would show nothing new.
      if (chunk->size() < window) return std::nullopt;  // the whole rest was there
    }
    return std::nullopt;
  }
  // For type 2, second is the number of the holding object stream and third the index within it.
  // Such objects have generation 0, and the range test protects the cast to 32 bits below.
  if (entry->type != 2 || generation != 0 || entry->second > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  // Inside an object stream: the same rules as the scan of object streams.
  auto holder = find(static_cast<std::uint32_t>(entry->second));
  // The holder must itself lie directly in the file; an object stream inside another one is not
  // followed.
  if (!holder || holder->type != 1) return std::nullopt;
  auto chunk = file_.read(holder->second, kDictWindow);
  if (!chunk) return std::nullopt;
  auto obj = std::string_view(*chunk).substr(0, 64).find("obj");
  if (obj == std::string_view::npos) return std::nullopt;
  auto dict = dict_at(*chunk, skip_pdf_space(*chunk, obj + 3));
  if (!dict || pdf_dict_get(dict->entries, "/Type") != std::optional<std::string_view>("/ObjStm") ||
      pdf_dict_get(dict->entries, "/DecodeParms")) {
    return std::nullopt;
  }
  auto filter = pdf_dict_get(dict->entries, "/Filter");
  if (filter && *filter != "/FlateDecode") return std::nullopt;
  auto count = dict_uint(dict->entries, "/N");
  auto first = dict_uint(dict->entries, "/First");
  auto length = dict_uint(dict->entries, "/Length");
  auto start = stream_data_start(*chunk, dict->end);
  if (!count || !first || !length || !start || *length > kInflateCap) return std::nullopt;
  auto raw = file_.read(holder->second + *start, *length);
  if (!raw) return std::nullopt;
  std::string data = std::move(*raw);
  if (filter) {
    auto out = inflate_capped(data);
    if (!out) return std::nullopt;
    data = std::move(*out);
  }
  if (*first > data.size() || !is_valid_utf8(std::string_view(data).substr(0, *first))) return std::nullopt;
  // The part before /First lists pairs of object number and offset, the offsets counted from
  // /First. With /First 10 and the pairs 7 0 and 9 25, index 1 is object 9 at byte 35.
  auto numbers = pdf_integer_list(std::string_view(data).substr(0, *first));
  std::uint64_t pairs = std::min<std::uint64_t>(numbers.size() / 2, *count);
  std::uint64_t i = entry->third;
  // The index test must come first, as it guards the reads of numbers. The offset is compared with
  // a difference to avoid overflow, which relies on *first having been checked against the data
  // size above.
  if (i >= pairs || numbers[2 * i] != number || numbers[2 * i + 1] > data.size() - *first)
    return std::nullopt;
  std::size_t at = skip_pdf_space(data, *first + numbers[2 * i + 1]);
  if (!starts_at(data, at, "<<")) return std::nullopt;
  auto end = skip_pdf_dict(data, at);
  if (!end) return std::nullopt;
  return data.substr(at, *end - at);
}

}  // namespace od::vat
