#pragma once
// The VAT check in a PDF: the key /Orvalde of the document information,
// written as an appended incremental update, never by rewriting the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vat/pdf_syntax.hpp"
#include "vat/store_outcome.hpp"

namespace od::vat {

struct TrailerFacts {
  bool stream_section = false;  // cross-reference stream instead of a classic table
  std::uint64_t prev = 0;       // offset of the last cross-reference section
  std::uint32_t size = 0;
  std::string root;  // bytes of /Root as found
  std::optional<PdfRef> info;
  std::optional<std::string> id;  // bytes of /ID as found
  bool encrypted = false;
};

// Trailer facts from the last "startxref". bytes holds the file from offset
// base on (base > 0 lets an appended tail be checked on its own).
std::optional<TrailerFacts> read_trailer_facts(std::string_view bytes, std::uint64_t base = 0);

// The bytes of the current Info dictionary ("<<" to ">>"), or nothing when it
// cannot be found.
std::optional<std::string> find_info_dict(std::string_view bytes, PdfRef info);

struct PdfUpdate {
  std::string tail;    // bytes to append
  std::uint64_t off;   // offset of the renewed Info object
  std::uint64_t xoff;  // offset of the new cross-reference section
};

// The incremental update that stores text under /Orvalde, checked in memory;
// nothing when the check cannot be placed in this file.
std::optional<PdfUpdate> build_pdf_update(std::string_view bytes, std::string_view text);

// The update for these trailer facts and old Info dictionary (empty for none).
std::optional<PdfUpdate> compose_pdf_update(const TrailerFacts& facts, std::string_view old_dict,
                                            std::uint64_t file_size, char last_byte, std::string_view text);

class PdfFileReader;
enum class IndexedOutcome { update, cannot_place, unsure };
struct IndexedUpdate {
  IndexedOutcome outcome;
  std::optional<PdfUpdate> update;
};
// The same update, built from the end of the file and the objects its
// cross-reference points at; unsure when the file needs the whole scan.
IndexedUpdate build_pdf_update_indexed(const PdfFileReader& file, std::string_view text);

// The newest value under /Orvalde, or nothing.
std::optional<std::string> read_pdf_vat_check(std::string_view bytes);

// Decoded bytes of a literal "(...)" or hex "<...>" string.
std::string decode_pdf_literal(std::string_view inner);
std::string decode_pdf_hex(std::string_view inner);
// Text of decoded string bytes: UTF-16BE after FE FF, else UTF-8.
std::string pdf_string_text(std::string_view bytes);

// Appends the update to the file at path when it still has the stamp it was
// read with; on any error the file is cut back to its old length.
PlaceResult store_pdf_vat_check(const std::string& path, std::string_view bytes, const FileStamp& stamp,
                                std::string_view text);
// The same without reading the whole file; nothing when the whole file is needed.
std::optional<PlaceResult> store_pdf_vat_check_indexed(const std::string& path, const FileStamp& stamp,
                                                       std::string_view text);

}  // namespace od::vat
