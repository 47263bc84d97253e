#pragma once
// The small PDF tokenizer behind the VAT check in a PDF: just enough syntax to
// find the trailer, the Info dictionary and a stored value. Positions are byte
// offsets into the file bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace od::vat {

struct PdfEntry {
  std::string_view key;    // bytes as found, e.g. "/Producer"
  std::string_view value;  // bytes as found, e.g. "(Writer)" or "3 0 R"
};
using PdfDict = std::vector<PdfEntry>;

struct PdfUint {
  std::uint64_t value;
  std::size_t end;
};

struct PdfRef {
  std::uint32_t number;
  std::uint16_t generation;
};

bool is_pdf_space(unsigned char c);
bool is_pdf_delimiter(unsigned char c);

std::size_t skip_pdf_space(std::string_view bytes, std::size_t pos);
std::size_t skip_pdf_regular(std::string_view bytes, std::size_t pos);
std::optional<std::size_t> skip_pdf_value(std::string_view bytes, std::size_t pos);
std::optional<std::size_t> skip_pdf_dict(std::string_view bytes, std::size_t pos);
// Entries of the dictionary at pos ("<<"); the views point into bytes.
std::optional<PdfDict> parse_pdf_dict(std::string_view bytes, std::size_t pos);
std::optional<std::string_view> pdf_dict_get(const PdfDict& dict, std::string_view key);
std::optional<PdfUint> parse_pdf_uint(std::string_view bytes, std::size_t pos);
std::optional<std::uint64_t> is_pdf_integer(std::string_view text);
std::optional<PdfRef> parse_pdf_ref(std::string_view text);
std::string pdf_value_text(std::string_view bytes);
std::optional<std::size_t> find_endstream(std::string_view bytes);
std::vector<std::uint64_t> pdf_integer_list(std::string_view text);

}  // namespace od::vat
