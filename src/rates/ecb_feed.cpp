/*
 * Reads exchange rates from XML or CSV text into a RateHistory, and unpacks the zip archive the
 * CSV comes in. Both parsers accept a day only when is_iso_date does and pass each rate cell
 * through parse_rate, so an odd cell costs that one rate and not the document. The zip reader is
 * stricter: any failure ends it with a message for the user.
 */
#include "rates/ecb_feed.hpp"

#include <zip.h>

#include <charconv>
#include <cmath>
#include <memory>

#include "common/unicode.hpp"
#include "rates/rate_table.hpp"

namespace od::rates {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits at every `sep`; the pieces view into text.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
  // Text without a separator comes back as one piece, so the result has at least one element;
  // "a,,b" gives three, the middle one empty.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(sep, start)) != std::string_view::npos; start = at + sep.size())
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

std::string zip_text(zip_error_t* error) {
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
      return "geen zip-archief";
    case ZIP_ER_INCONS:
      return "het archief is inconsistent";
    case ZIP_ER_MEMORY:
      return "onvoldoende geheugen";
    default:
      return zip_error_strerror(error);
  }
}

// zip_discard closes the archive without writing anything back, and releases the source the
// archive owns.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

std::optional<std::string_view> xml_attr(std::string_view tag, std::string_view name) {
  for (std::size_t at = 0; at < tag.size(); ++at) {
    if (!is_blank(tag[at])) continue;
    // The name must follow a blank and be followed directly by "=", so looking for "rate" does not
    // stop at "xrate=". The one-character substr gives "" at the end of the tag, where indexing
    // would run past it.
    std::string_view rest = tag.substr(at + 1);
    if (!rest.starts_with(name) || rest.substr(name.size()).substr(0, 1) != "=") continue;
    rest.remove_prefix(name.size() + 1);
    if (rest.empty()) return std::nullopt;
    char quote = rest.front();
    rest.remove_prefix(1);
    std::size_t end = rest.find(quote);
    if (end == std::string_view::npos) return std::nullopt;
    return rest.substr(0, end);
  }
  return std::nullopt;
}

std::optional<double> parse_rate(std::string_view text) {
  double value = 0;
  // The whole cell must be consumed: "1.07x" and " 1.07" are refused. from_chars also accepts
  // "inf" and "nan", which the finite check below turns away.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A zero, negative or infinite rate would turn conversions into nonsense; such a cell is not a rate.
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

RateHistory parse_rates_xml(std::string_view bytes) {
  // The pieces and attributes below are views into this copy, so it has to live until the loop
  // ends.
  std::string text = lossy_utf8(bytes);
  RateHistory out;
  std::optional<std::string> date;
  // Each piece after the first starts just behind a "<Cube". A tag with a time sets the date for
  // the currency tags that follow it, and those before the first date are skipped.
  for (std::string_view piece : split(text, "<Cube")) {
    std::string_view tag = piece.substr(0, piece.find('>'));
    if (auto time = xml_attr(tag, "time")) {
      // A time that is not a date ends the current day: its rates must not land on the day before.
      date = is_iso_date(*time) ? std::optional<std::string>(*time) : std::nullopt;
      continue;
    }
    if (!date) continue;
    auto currency = xml_attr(tag, "currency");
    auto rate = xml_attr(tag, "rate");
    if (!currency || !rate || currency->empty()) continue;
    // The day is created together with its first usable rate, so a day without one does not appear
    // in the result.
    if (auto value = parse_rate(*rate)) out[*date][std::string(*currency)] = *value;
  }
  return out;
}

RateHistory parse_history_csv(std::string_view text) {
  RateHistory out;
  auto lines = split(text, "\n");
  for (auto& line : lines)
    if (line.ends_with('\r')) line.remove_suffix(1);
  if (lines.empty()) return out;
  auto header = split(lines[0], ",");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto cells = split(lines[i], ",");
    // ISO dates sort as text, so the string comparison with kHistoryStart is a date comparison.
    // The empty piece after a final line break is dropped by it too.
    std::string_view date = cells[0];
    // Only real dates: one odd first cell must not become the table's newest date.
    if (!is_iso_date(date) || date < kHistoryStart) continue;
    // Cells beyond the header have no currency, and a short row simply lacks its last ones.
    std::size_t columns = std::min(cells.size(), header.size());
    for (std::size_t c = 1; c < columns; ++c) {
      // A comma at the end of the header line makes a column without a name.
      if (header[c].empty()) continue;
      if (auto value = parse_rate(cells[c])) out[std::string(date)][std::string(header[c])] = *value;
    }
  }
  return out;
}

Result<std::string> read_first_zip_entry(const std::vector<std::uint8_t>& bytes) {
  // libzip takes no bytes for an empty archive; an empty download is no archive at all.
  if (bytes.empty()) return fail("Ongeldig zip-bestand: het bestand is leeg");
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from bytes, which must outlive
  // the archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    // The message is built before zip_error_fini, as zip_error_strerror may return text that the
    // error object owns.
    std::string text = "Ongeldig zip-bestand: " + zip_text(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  // A successful open takes over the source. After a failed one it is still ours, so only that
  // branch frees it.
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    std::string text = "Ongeldig zip-bestand: " + zip_text(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  zip_error_fini(&error);

  if (zip_get_num_entries(archive.get(), 0) < 1)
    return fail("Het zip-bestand van de ECB bevat geen bestanden");
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive.get(), 0, 0, &st) != 0)
    return fail("Het eerste bestand in het zip-bestand is onleesbaar: " +
                zip_text(zip_get_error(archive.get())));
  // A field of st counts only when its bit in valid is set.
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    return fail("Het eerste bestand in het zip-bestand is versleuteld");
  // Refuses an oversized entry before inflating it; exactly 64 MiB, 67108864 bytes, still passes.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxHistoryEntryBytes)
    return fail("Het eerste bestand in het zip-bestand is groter dan 64 MiB");

  // Declared after archive, so it is closed first on every return.
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), 0, 0));
  if (!file)
    return fail("Het eerste bestand in het zip-bestand is onleesbaar: " +
                zip_text(zip_get_error(archive.get())));
  std::string text;
  char buf[65536];
  for (;;) {
    zip_int64_t n = zip_fread(file.get(), buf, sizeof buf);
    if (n < 0)
      return fail("Het eerste bestand in het zip-bestand is beschadigd: " +
                  zip_text(zip_file_get_error(file.get())));
    if (n == 0) break;
    // The stated size can lie; the cap holds for what is actually inflated.
    if (text.size() + static_cast<std::uint64_t>(n) > kMaxHistoryEntryBytes)
      return fail("Het eerste bestand in het zip-bestand is groter dan 64 MiB");
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (!is_valid_utf8(text)) return fail("Het eerste bestand in het zip-bestand is geen UTF-8-tekst");
  return text;
}

}  // namespace od::rates
