// Field 86 of an MT940 entry: reading the slash-coded and the label form, and composing,
// cutting and shortening it for writing.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bookkeeping/bank/model.hpp"

namespace od::bookkeeping::bank {

std::optional<std::string> clean_reference(std::string_view text);
// clean_reference straight into an entry record, without a temporary string.
OptionalText clean_text(std::string_view text);
std::optional<std::string> last_slash_part(std::string_view text);

// The lines of a description as one text. In the coded forms (slash codes, the "?NN" and ">NN" sub-fields)
// the codes make the structure and a line break only wraps the text, so the lines are joined as they stand.
// In free text a line as wide as a field line allows (65 characters) runs on into the next one, as does a
// line that starts with a colon (a time cut at its colon); any other line break is one blank, so lines the
// bank ended stay apart.
std::string join_description_lines(std::string_view text);

// Reads the field 86 text of `entry` into one new TransactionDetails and sets its additional_info.
void parse_mt86_structured(BankEntry& entry, std::string_view text);
// The same for a description already joined (from several fields 86).
void read_mt86_text(BankEntry& entry, std::string joined);
std::optional<std::string> parse_mt86_labels(std::string_view text, std::string_view label);

struct Mt86SubField {
  std::string code;
  std::string value;
  bool operator==(const Mt86SubField&) const = default;
};

std::vector<Mt86SubField> compose_mt86(const BankEntry& entry, std::string_view statement_currency);
std::string mt86_text(const std::vector<Mt86SubField>& fields);
// Lines of at most 65 characters; a line after the first never starts with ":" or "-".
std::vector<std::string> cut_mt86_lines(std::string_view text);

struct Mt86Lines {
  std::vector<std::string> lines;  // at most 6
  bool shortened = false;
};
Mt86Lines shorten_mt86(std::vector<Mt86SubField> fields);

}  // namespace od::bookkeeping::bank
