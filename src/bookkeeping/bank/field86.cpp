#include "bookkeeping/bank/field86.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "bookkeeping/bank/text_rules.hpp"

namespace od::bookkeeping::bank {

namespace {

// Search order matters: CDTRREFTP before CDTRREF.
constexpr std::array<std::string_view, 28> kCodes = {
    "TRTP", "IBAN",      "BIC",     "NAME", "REMI", "EREF", "MARF", "CSID", "CNTP", "ORDP",
    "BENM", "PURP",      "RTRN",    "ULTC", "ULTD", "SVCL", "PREF", "ADDR", "ISDT", "BBAN",
    "BUSP", "CDTRREFTP", "CDTRREF", "CHGS", "EXCH", "OCMT", "TRCD", "ID"};

// Where a code sits in `codes`, found while compiling: the lookups run for every entry of a large file.
consteval std::size_t code_index(std::string_view code) {
  for (std::size_t i = 0; i < kCodes.size(); ++i)
    if (kCodes[i] == code) return i;
  throw "unknown code";
}

// ABN AMRO's labels; the two "ID" labels only end the value before them.
constexpr std::array<std::string_view, 12> kLabels = {
    "IBAN:",           "BIC:",        "NAAM:",      "NAME:",           "OMSCHRIJVING:",
    "KENMERK:",        "MACHTIGING:", "INCASSANT:", "BETALINGSKENM.:", "BETALINGSKENMERK:",
    "ID BEGUNSTIGDE:", "ID DEBITEUR:"};

constexpr std::size_t kMaxLines = 6;
constexpr std::size_t kLineWidth = 65;

// The German form: a three-digit business code, then sub-fields marked "?NN".
bool is_question_mark_form(std::string_view text) {
  text = trim_space(text);
  return text.size() >= 4 && is_ascii_digits(text.substr(0, 3)) && text[3] == '?';
}

// Triodos Bank's form: a three-digit business code, then sub-fields marked ">NN".
bool is_chevron_form(std::string_view text) {
  text = trim_space(text);
  return text.size() >= 6 && is_ascii_digits(text.substr(0, 3)) && text[3] == '>' &&
         is_ascii_digits(text.substr(4, 2));
}

// The codes that make a description slash-coded, as parse_mt86_structured decides.
bool is_slash_coded(std::string_view text) {
  for (std::string_view code : {"/EREF/", "/CNTP/", "/REMI/", "/TRTP/", "/IBAN/", "/NAME/"})
    if (text.find(code) != std::string_view::npos) return true;
  return false;
}

std::string_view strip_trailing_slashes(std::string_view v) {
  while (!v.empty() && v.back() == '/') v.remove_suffix(1);
  return v;
}

std::string_view trim_slashes(std::string_view v) {
  while (!v.empty() && v.front() == '/') v.remove_prefix(1);
  return strip_trailing_slashes(v);
}

std::string replace_slash(std::string_view v) {
  std::string out(v);
  std::replace(out.begin(), out.end(), '/', ' ');
  return out;
}

std::vector<std::string_view> split_slash(std::string_view v) {
  std::vector<std::string_view> parts;
  while (true) {
    auto slash = v.find('/');
    parts.push_back(v.substr(0, slash));
    if (slash == std::string_view::npos) break;
    v.remove_prefix(slash + 1);
  }
  return parts;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Where a label starts a word: "KENMERK:" inside "BETALINGSKENMERK:" is the tail of another label.
std::size_t find_label(std::string_view upper, std::string_view label, std::size_t from = 0) {
  for (auto at = upper.find(label, from); at != std::string_view::npos; at = upper.find(label, at + 1))
    if (at == 0 || upper[at - 1] < 'A' || upper[at - 1] > 'Z') return at;
  return std::string_view::npos;
}

// Label form: ASCII upper-casing keeps every byte position, so positions found in the copy cut the original.
std::optional<std::string_view> label_value(std::string_view text, std::string_view upper,
                                            std::string_view label) {
  const auto at = find_label(upper, label);
  if (at == std::string_view::npos) return std::nullopt;
  const auto start = at + label.size();
  auto end = upper.size();
  for (auto other : kLabels) end = std::min(end, find_label(upper, other, start));
  return text.substr(start, end - start);
}

// The 16 digits after a payment-reference label inside a free text, where the bank glued the label to the
// words around it ("EERSTEOVERBOEKING,BETALINGSKENMERK:0050002417734462,REF…"). Only 16 digits, whole or
// in groups of four, with no digit running on: anything else may be part of another number.
std::optional<std::string> reference_after_label(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == ':') ++at;
  while (at < text.size() && text[at] == ' ') ++at;
  auto digits_from = [&](std::size_t i) {
    std::size_t n = 0;
    while (i + n < text.size() && text[i + n] >= '0' && text[i + n] <= '9') ++n;
    return n;
  };
  if (digits_from(at) == 16) return std::string(text.substr(at, 16));
  std::string digits;
  for (int group = 0; group < 4; ++group, at += 5) {
    if (digits_from(at) != 4) return std::nullopt;
    digits.append(text.substr(at, 4));
    if (group < 3 && (at + 4 >= text.size() || text[at + 4] != ' ')) return std::nullopt;
  }
  // A fifth group would make it another number.
  if (at - 1 < text.size() && text[at - 1] == ' ' && digits_from(at) > 0) return std::nullopt;
  return digits;
}

// Whether `word` (in capitals) stands at `at`, in any ASCII case.
bool word_at(std::string_view text, std::size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

// Read for every entry of a file: no copy of the text is made, and the function stays out of line (inlined
// into the slash-form reader, it slowed the reading of every entry by a tenth).
[[gnu::noinline]] std::optional<std::string> labelled_reference(std::string_view text) {
  constexpr std::string_view kStem = "BETALINGSKENM";
  std::optional<std::string> found;
  for (const char first : {'B', 'b'}) {
    for (auto at = text.find(first); at != std::string_view::npos; at = text.find(first, at + 1)) {
      if (!word_at(text, at, kStem)) continue;
      std::size_t end = at + kStem.size();
      if (word_at(text, end, "ERK")) end += 3;
      else if (end < text.size() && text[end] == '.') end += 1;
      else continue;
      auto reference = reference_after_label(text, end);
      if (!reference) continue;
      // Two different references: which one is this payment's is not certain.
      if (found && *found != *reference) return std::nullopt;
      found = std::move(reference);
    }
  }
  return found;
}

void read_slash_form(TransactionDetails& d,
                     const std::array<std::optional<std::string_view>, kCodes.size()>& v) {
  if (auto x = v[code_index("TRTP")]) d.transaction_type = clean_text(*x);
  if (auto x = v[code_index("EREF")]) d.end_to_end_id = clean_text(*x);
  if (auto x = v[code_index("PREF")]) d.payment_info_id = clean_text(*x);
  if (auto x = v[code_index("MARF")]) d.mandate_id = clean_text(*x);
  if (auto x = v[code_index("CSID")]) d.creditor_id = clean_text(*x);
  if (auto x = v[code_index("PURP")]) d.purpose = last_slash_part(*x);
  if (auto x = v[code_index("RTRN")]) d.return_reason = last_slash_part(*x);
  if (auto x = v[code_index("ULTD")]) d.ultimate_debtor = clean_text(x->substr(0, x->find('/')));
  if (auto x = v[code_index("ULTC")]) d.ultimate_creditor = clean_text(x->substr(0, x->find('/')));
  auto& cp = d.counterparty;
  // ING's older structured exports name the other party in a block of its own, laid out as CNTP is
  // (account, BIC, name): "/BENM/NL50INGB0001234567/INGBNL2A/ING Bank N.V./" for the payee, "/ORDP/…" for the
  // payer. A block of another layout ("/BENM//NAME/…") is left to its own codes.
  auto party = v[code_index("CNTP")];
  for (const auto code : {code_index("BENM"), code_index("ORDP")})
    if (!party && v[code] && std::count(v[code]->begin(), v[code]->end(), '/') >= 2) party = v[code];
  if (auto x = party) {
    const auto parts = split_slash(*x);
    if (is_iban_shaped(parts[0])) cp.iban = std::string(parts[0]);
    else cp.account_other = clean_text(parts[0]);
    if (parts.size() >= 2 && is_bic_shaped(parts[1])) cp.bic = std::string(parts[1]);
    if (parts.size() == 3) {
      cp.name = clean_text(parts[2]);
    } else if (parts.size() >= 4) {
      std::string name;
      for (std::size_t i = 2; i + 1 < parts.size(); ++i) {
        if (i > 2) name.push_back('/');
        name.append(parts[i]);
      }
      cp.name = clean_text(name);
      cp.town = clean_text(parts.back());
    }
  }
  if (auto x = v[code_index("IBAN")]) {
    if (is_iban_shaped(*x)) cp.iban = std::string(*x);
    else cp.account_other = clean_text(*x);
  }
  // A domestic account number (Knab's "/BBAN/"), where no other account is given.
  if (auto x = v[code_index("BBAN")]; x && !cp.iban && !cp.account_other) cp.account_other = clean_text(*x);
  if (auto x = v[code_index("BIC")]; x && is_bic_shaped(*x)) cp.bic = std::string(*x);
  if (auto x = v[code_index("NAME")]) cp.name = clean_text(*x);
  if (auto x = v[code_index("REMI")]) {
    std::string_view remi = *x;
    if (remi.starts_with("STRD/")) {
      std::string_view rest = remi.substr(5);
      std::optional<std::string> issuer;
      std::optional<std::string> reference;
      if (auto slash = rest.find('/'); slash != std::string_view::npos) {
        issuer = clean_reference(rest.substr(0, slash));
        reference = clean_reference(trim_slashes(rest.substr(slash + 1)));
      } else {
        reference = clean_reference(trim_slashes(rest));
      }
      if (reference) d.creditor_reference = CreditorReference{*reference, issuer};
    } else {
      if (remi.starts_with("USTD//")) remi.remove_prefix(6);
      else if (remi.starts_with("USTD/")) remi.remove_prefix(5);
      if (auto line = clean_reference(remi)) d.remittance_lines.push_back(std::move(*line));
    }
  }
  if (!d.creditor_reference) {
    if (auto x = v[code_index("CDTRREF")]) {
      if (auto ref = clean_reference(*x)) {
        std::optional<std::string> issuer;
        if (auto tp = v[code_index("CDTRREFTP")]) {
          if (auto at = tp->find("ISSR/"); at != std::string_view::npos)
            issuer = last_slash_part(tp->substr(at + 5));
        }
        d.creditor_reference = CreditorReference{*ref, issuer};
      }
    }
  }
  if (!d.creditor_reference && !d.remittance_lines.empty())
    if (auto ref = labelled_reference(d.remittance_lines.front()))
      d.creditor_reference = CreditorReference{std::move(*ref), std::nullopt};
}

// Knab lists its labels after commas ("…, BETALINGSKENMERK: 00111111111, REFERENTIE: …, 22-10-2014 15:01"):
// there a value ends at the next comma, where another label would be too far on.
std::optional<std::string> listed_value(std::string_view text, std::string_view upper,
                                        std::string_view label) {
  auto v = label_value(text, upper, label);
  if (!v) return std::nullopt;
  if (const auto at = find_label(upper, label); at >= 2 && upper.substr(at - 2, 2) == ", ")
    v = v->substr(0, v->find(", "));
  return clean_reference(*v);
}

std::size_t first_label(std::string_view upper) {
  auto first = upper.size();
  for (auto label : kLabels) first = std::min(first, find_label(upper, label));
  return first;
}

// ING's older form names the other party before its labels, without a label of its own: "Europese Incasso,
// doorlopend NL80RABO0123456789 RABONL2U BOB NL72BOB998877665544 SEPA … Kenmerk: … Omschrijving: …". An
// account followed by a BIC is the other party's; the words after them are its name, up to the next word of
// an account's or creditor identifier's shape or the labels.
void read_unlabelled_party(Counterparty& cp, std::string_view head) {
  std::vector<std::string_view> words;
  for (auto rest = head; !rest.empty();) {
    const auto space = rest.find(' ');
    if (const auto word = rest.substr(0, space); !word.empty()) words.push_back(word);
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    // A BIC names its bank's country as the account does: a name word of a BIC's shape does not.
    if (!is_iban_shaped(words[i]) || !is_bic_shaped(words[i + 1]) ||
        words[i + 1].substr(4, 2) != words[i].substr(0, 2))
      continue;
    cp.iban = std::string(words[i]);
    cp.bic = std::string(words[i + 1]);
    std::string name;
    for (std::size_t at = i + 2; at < words.size() && !is_iban_shaped(words[at]); ++at) {
      if (!name.empty()) name.push_back(' ');
      name.append(words[at]);
    }
    cp.name = clean_text(name);
    return;
  }
}

void read_label_form(TransactionDetails& d, std::string_view text) {
  const std::string upper = ascii_upper(text);
  auto value = [&](std::string_view label) -> std::optional<std::string> {
    auto v = label_value(text, upper, label);
    return v ? clean_reference(*v) : std::nullopt;
  };
  auto& cp = d.counterparty;
  if (auto x = value("IBAN:")) {
    std::string iban;
    for (char c : *x)
      if (c != ' ') iban.push_back(c);
    cp.iban = iban;
  }
  if (auto x = value("BIC:"); x && is_bic_shaped(*x)) cp.bic = x;
  // Knab names the other account as "REK: NL26ABNA0999999999/NAAM: …", a domestic one as "REK: 90000014/…".
  // Only read, never an end of another label's value: that keeps every other reading as it was.
  if (const auto at = upper.find("REK:");
      !cp.iban && at != std::string::npos &&
      (at == 0 || !std::isalnum(static_cast<unsigned char>(upper[at - 1])))) {
    const auto account = trim_space(strip_trailing_slashes(trim_space(*label_value(text, upper, "REK:"))));
    if (is_iban_shaped(account)) cp.iban = std::string(account);
    else cp.account_other = clean_text(account);
  }
  cp.name = value("NAAM:");
  if (!cp.name) cp.name = value("NAME:");
  d.mandate_id = value("MACHTIGING:");
  d.creditor_id = value("INCASSANT:");
  d.end_to_end_id = value("KENMERK:");
  auto ref = listed_value(text, upper, "BETALINGSKENMERK:");
  if (!ref) ref = listed_value(text, upper, "BETALINGSKENM.:");
  if (ref) d.creditor_reference = CreditorReference{*ref, std::nullopt};
  if (upper.find("OMSCHRIJVING:") != std::string::npos) {
    const auto head = trim_space(text.substr(0, first_label(upper)));
    if (!cp.name && !cp.iban && !head.empty()) {
      read_unlabelled_party(cp, head);
      d.remittance_lines.emplace_back(head);
    }
    if (auto line = value("OMSCHRIJVING:")) d.remittance_lines.push_back(*line);
  } else {
    d.remittance_lines.emplace_back(text);
  }
}

// Sub-fields marked "?NN" (German banks) or ">NN" (Triodos): the number and its value, up to the next mark.
std::vector<std::pair<int, std::string_view>> sub_field_parts(std::string_view text, char mark) {
  auto mark_at = [&](std::size_t i) {
    return i + 2 < text.size() && text[i] == mark && text[i + 1] >= '0' && text[i + 1] <= '9' &&
           text[i + 2] >= '0' && text[i + 2] <= '9';
  };
  std::vector<std::pair<int, std::string_view>> parts;
  std::size_t at = 0;
  while (at < text.size() && !mark_at(at)) ++at;
  while (at < text.size()) {
    std::size_t end = at + 3;
    while (end < text.size() && !mark_at(end)) ++end;
    parts.emplace_back((text[at + 1] - '0') * 10 + (text[at + 2] - '0'), text.substr(at + 3, end - at - 3));
    at = end;
  }
  return parts;
}

// A text sub-field holds at most 27 characters: a full one was cut where the width ran out, mid-word, and
// runs on into the next without a blank. One that was not full ended where the bank ended the text: one
// blank.
void append_sub_field(std::string& to, std::string_view piece, std::string_view before) {
  if (to.empty() || count_code_points(before) >= 27) {
    to.append(piece);
    return;
  }
  const auto kept = trim_space(to);
  to.resize(kept.empty() ? 0 : static_cast<std::size_t>(kept.data() + kept.size() - to.data()));
  if (!to.empty()) to.push_back(' ');
  to.append(trim_space(piece));
}

constexpr std::array<std::string_view, 12> kPurposeKeys = {"EREF+", "KREF+", "MREF+", "CRED+",
                                                           "DEBT+", "SVWZ+", "ABWA+", "ABWE+",
                                                           "COAM+", "OAMT+", "BREF+", "RREF+"};

// An identifier's text (EREF+, KREF+, MREF+, …) runs on into the next sub-field only when its own was full;
// after a shorter one the bank ended it, and what follows without a key is free text ("MTLG:…"), not part of
// the identifier. A name (ABWA+, ABWE+) and the purpose (SVWZ+) run on either way.
bool identifier_ended(std::string_view key, std::string_view text, std::string_view last_sub_field) {
  if (key.empty() || key == "SVWZ+" || key == "ABWA+" || key == "ABWE+") return false;
  if (count_code_points(last_sub_field) >= 27) return false;
  // Keys run on in one text ("… SVWZ+…"): the text no longer belongs to its first key.
  for (std::string_view k : kPurposeKeys)
    if (text.find(" " + std::string(k)) != std::string_view::npos) return false;
  return true;
}

// The German form: posting text ?00, purpose ?20-?29 and ?60-?63, the other party's BIC ?30, account ?31 and
// name ?32-?33. A sub-field holds at most 27 characters, so a full one runs on into the next without a blank.
// The purpose carries SEPA keys ("EREF+", "SVWZ+") at the start of a sub-field; each key's text runs to the
// next key.
void read_question_mark_form(TransactionDetails& d, std::string_view text) {
  struct Segment {
    std::string_view key;
    std::string text;
  };
  std::vector<Segment> purpose;
  std::string name;
  std::string_view last_purpose;
  auto& cp = d.counterparty;
  for (const auto& [code, value] : sub_field_parts(text, '?')) {
    if (code == 0) {
      d.transaction_type = clean_text(value);
    } else if (code == 30) {
      if (const auto bic = trim_space(value); is_bic_shaped(bic)) cp.bic = std::string(bic);
    } else if (code == 31) {
      const auto account = trim_space(value);
      if (is_iban_shaped(account)) cp.iban = std::string(account);
      else cp.account_other = clean_text(account);
    } else if (code == 32 || code == 33) {
      append_sub_field(name, value, name);
    } else if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63)) {
      std::string_view key;
      for (std::string_view k : kPurposeKeys)
        if (trim_space(value).starts_with(k)) key = k;
      if (!key.empty() || purpose.empty() ||
          identifier_ended(purpose.back().key, purpose.back().text, last_purpose)) {
        const auto rest = key.empty() ? value : trim_space(value).substr(key.size());
        purpose.push_back({key, std::string(rest)});
      } else {
        append_sub_field(purpose.back().text, value, last_purpose);
      }
      last_purpose = value;
    }
  }
  cp.name = clean_text(name);
  // Some banks run the keys on in one text over the sub-fields ("…4961336 KREF+SEPA-DA…"): a key after a
  // blank starts its own text as well.
  for (std::size_t i = 0; i < purpose.size(); ++i) {
    const std::string& text = purpose[i].text;
    for (std::size_t at = 1; at < text.size(); ++at) {
      if (text[at - 1] != ' ') continue;
      const auto found = std::find_if(kPurposeKeys.begin(), kPurposeKeys.end(), [&](std::string_view k) {
        return std::string_view(text).substr(at).starts_with(k);
      });
      if (found == kPurposeKeys.end()) continue;
      Segment next{*found, text.substr(at + found->size())};
      purpose[i].text.resize(at);
      purpose.insert(purpose.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(next));
      break;
    }
  }
  for (const auto& [key, value] : purpose) {
    if (key == "EREF+") d.end_to_end_id = clean_text(value);
    else if (key == "MREF+") d.mandate_id = clean_text(value);
    else if (key == "CRED+") d.creditor_id = clean_text(value);
    else if (key == "ABWA+") d.ultimate_debtor = clean_text(value);
    else if (key == "ABWE+") d.ultimate_creditor = clean_text(value);
    else if (key.empty() || key == "SVWZ+")
      if (auto line = clean_reference(value)) d.remittance_lines.push_back(std::move(*line));
  }
}

// Triodos Bank's form: the other party's account >10 (all zeros for bank costs), a text cut into >20-29, and
// the statement's own account >31, which is no other party. The text holds name, address and description run
// together, so it stays one description; in the SEPA export its first two pieces are the other party's BIC
// and IBAN, taken only when both have those shapes.
void read_chevron_form(TransactionDetails& d, std::string_view text) {
  auto& cp = d.counterparty;
  std::string_view account;
  std::vector<std::pair<int, std::string_view>> pieces;
  for (const auto& part : sub_field_parts(text, '>')) {
    if (part.first == 10) account = trim_space(part.second);
    else if (part.first != 31) pieces.push_back(part);
  }
  if (pieces.size() >= 2 && pieces[0].first == 20 && pieces[1].first == 21 &&
      is_bic_shaped(trim_space(pieces[0].second)) && is_iban_shaped(trim_space(pieces[1].second))) {
    cp.bic = std::string(trim_space(pieces[0].second));
    // Check digits that do not add up: the bank's account number, not an IBAN.
    const auto other = trim_space(pieces[1].second);
    if (is_valid_iban(other)) cp.iban = std::string(other);
    else cp.account_other = std::string(other);
    pieces.erase(pieces.begin(), pieces.begin() + 2);
  }
  if (!cp.iban && !cp.account_other && account.find_first_not_of('0') != std::string_view::npos) {
    if (is_valid_iban(account)) cp.iban = std::string(account);
    else cp.account_other = std::string(account);
  }
  std::string description;
  std::string_view before;
  for (const auto& [code, value] : pieces) {
    // A sub-field of another number is no part of the cut text: it stands apart.
    const bool text_piece = code >= 20 && code <= 29;
    // Some exports keep the blank at both ends of a cut: one of them is enough.
    const bool both = text_piece && description.ends_with(' ') && value.starts_with(' ');
    append_sub_field(description, both ? value.substr(1) : value, text_piece ? before : std::string_view());
    before = text_piece ? value : std::string_view();
  }
  if (auto line = clean_reference(description)) d.remittance_lines.push_back(std::move(*line));
}

}  // namespace

std::string join_description_lines(std::string_view text) {
  std::string glued;
  glued.reserve(text.size());
  std::vector<std::string_view> lines;
  for (bool more = true; more;) {
    const auto lf = text.find('\n');
    more = lf != std::string_view::npos;
    std::string_view line = text.substr(0, lf);
    if (more) text.remove_prefix(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    glued.append(line);
    lines.push_back(line);
  }
  if (is_question_mark_form(glued) || is_chevron_form(glued) || is_slash_coded(glued))
    return std::string(trim_space(glued));

  std::string joined;
  joined.reserve(glued.size());
  bool glue = true;  // true for the first line, later when the line before filled the width
  for (const auto line : lines) {
    // A line that starts with a colon continues a text cut at one, such as a time.
    if (glue || line.starts_with(':')) {
      joined.append(line);
    } else if (const auto own = trim_space(line); !own.empty()) {
      // The bank ended the line before it itself: the two texts stay apart.
      const auto kept = trim_space(joined);
      joined.resize(static_cast<std::size_t>(kept.data() + kept.size() - joined.data()));
      if (!joined.empty()) joined.push_back(' ');
      joined.append(own);
    }
    glue = count_code_points(line) >= kLineWidth;
  }
  return std::string(trim_space(joined));
}

namespace {

std::optional<std::string_view> cleaned(std::string_view text) {
  text = trim_space(text);
  if (text.empty()) return std::nullopt;
  for (std::string_view word : {"EREF", "MARF", "PREF", "NONREF", "PMTINFID", "NOTPROVIDED"})
    if (text == word) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> clean_reference(std::string_view text) {
  const auto v = cleaned(text);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

OptionalText clean_text(std::string_view text) {
  const auto v = cleaned(text);
  return v ? OptionalText(*v) : OptionalText();
}

std::optional<std::string> last_slash_part(std::string_view text) {
  std::optional<std::string> last;
  for (auto part : split_slash(text)) {
    part = trim_space(part);
    if (!part.empty()) last = std::string(part);
  }
  return last;
}

std::optional<std::string> parse_mt86_labels(std::string_view text, std::string_view label) {
  const std::string upper = ascii_upper(text);
  auto v = label_value(text, upper, label);
  return v ? clean_reference(*v) : std::nullopt;
}

void parse_mt86_structured(BankEntry& entry, std::string_view text) {
  read_mt86_text(entry, join_description_lines(text));
}

// De Volksbank (ASN, SNS, RegioBank) opens field 86 with the other account and name that field 61 gives as
// its reference and its second line ("NL29INGB0006475121 j blom"). Only where the two fields agree are they
// taken as the counterparty; the text after them is read as the description.
std::string_view volksbank_party(const BankEntry& entry, std::string_view text, std::string_view& account,
                                 std::string_view& name) {
  if (!entry.customer_reference || !entry.supplementary_details) return text;
  const auto space = text.find(' ');
  if (space == std::string_view::npos) return text;
  const auto token = text.substr(0, space);
  const auto reference = *entry.customer_reference;
  if (reference.empty() || !token.starts_with(reference) ||
      !(is_iban_shaped(token) || is_ascii_digits(token)))
    return text;
  // An account longer than field 61's reference runs on into its second line, before the name.
  const auto overflow = token.substr(reference.size());
  auto own = trim_space(*entry.supplementary_details);
  if (!own.starts_with(overflow)) return text;
  own = trim_space(own.substr(overflow.size()));
  const auto rest = trim_space(text.substr(space));
  if (own.empty() || !rest.starts_with(own)) return text;
  account = token;
  name = own;
  return trim_space(rest.substr(own.size()));
}

void read_mt86_text(BankEntry& entry, std::string joined) {
  if (joined.empty()) return;
  std::string_view account;
  std::string_view party_name;
  const std::string_view t = volksbank_party(entry, joined, account, party_name);

  struct Found {
    std::size_t code;
    std::size_t pos;
  };
  std::vector<Found> found;
  found.reserve(16);
  for (std::size_t i = t.find('/'); i != std::string_view::npos; i = t.find('/', i + 1)) {
    const std::string_view rest = t.substr(i + 1);
    if (rest.empty() || rest[0] < 'A' || rest[0] > 'Z') continue;
    for (std::size_t c = 0; c < kCodes.size(); ++c) {
      if (rest[0] != kCodes[c][0]) continue;
      if (rest.size() > kCodes[c].size() && rest.starts_with(kCodes[c]) && rest[kCodes[c].size()] == '/') {
        found.push_back({c, i});
        break;
      }
    }
  }
  std::array<std::optional<std::string_view>, kCodes.size()> values{};
  for (std::size_t k = 0; k < found.size(); ++k) {
    const auto start = found[k].pos + kCodes[found[k].code].size() + 2;
    const auto end = k + 1 < found.size() ? found[k + 1].pos : t.size();
    // The first occurrence wins, unless it is empty: Rabobank writes "/REMI//REMI/text".
    if (values[found[k].code] && !values[found[k].code]->empty()) continue;
    values[found[k].code] = trim_space(strip_trailing_slashes(t.substr(start, end - start)));
  }

  // Built in place: the record is large and an entry is read per line pair.
  TransactionDetails& d = entry.details.emplace_back();
  auto has = [&](std::size_t code) { return values[code].has_value(); };
  if (t.empty()) {
    // Only the counterparty, below.
  } else if (is_question_mark_form(t)) {
    read_question_mark_form(d, t);
  } else if (is_chevron_form(t)) {
    read_chevron_form(d, t);
  } else if (has(code_index("EREF")) || has(code_index("CNTP")) || has(code_index("REMI")) ||
             has(code_index("TRTP")) || has(code_index("IBAN")) || has(code_index("NAME"))) {
    read_slash_form(d, values);
  } else {
    read_label_form(d, t);
  }
  if (!account.empty()) {
    auto& cp = d.counterparty;
    if (!cp.iban && !cp.account_other) {
      if (is_iban_shaped(account)) cp.iban = std::string(account);
      else cp.account_other = std::string(account);
    }
    if (!cp.name) cp.name = std::string(party_name);
  }

  auto& first = entry.details.front();
  if (!first.counterparty.iban && !first.counterparty.account_other && entry.supplementary_details &&
      is_iban_shaped(*entry.supplementary_details))
    first.counterparty.iban = entry.supplementary_details;
  if (!first.creditor_reference && entry.customer_reference && entry.customer_reference->size() == 16 &&
      is_ascii_digits(*entry.customer_reference))
    first.creditor_reference = CreditorReference{entry.customer_reference.str(), std::string("CUR")};
  entry.additional_info = std::move(joined);
}

// ---- writing ----

namespace {

void add_converted(std::vector<Mt86SubField>& out, std::string_view code, const OptionalText& value) {
  if (!value) return;
  std::string v = to_swift_charset(*value);
  if (!v.empty()) out.push_back({std::string(code), std::move(v)});
}

void add_sepa_type(std::vector<Mt86SubField>& out, const BankEntry& entry) {
  if (entry.bank_transaction_code && entry.bank_transaction_code->subfamily == "ESCT")
    out.push_back({"TRTP", "SEPA OVERBOEKING"});
}

}  // namespace

std::vector<Mt86SubField> compose_mt86(const BankEntry& entry, std::string_view statement_currency) {
  std::vector<Mt86SubField> out;
  if (entry.details.size() == 1) {
    const auto& d = entry.details.front();
    if (d.transaction_type) add_converted(out, "TRTP", d.transaction_type);
    else add_sepa_type(out, entry);
    add_converted(out, "EREF", d.end_to_end_id);
    add_converted(out, "PREF", d.payment_info_id);
    add_converted(out, "MARF", d.mandate_id);
    add_converted(out, "CSID", d.creditor_id);
    const auto& cp = d.counterparty;
    if (cp.any()) {
      std::string account;
      for (char c : to_swift_charset(cp.iban ? *cp.iban : cp.account_other.value_or("")))
        if (c != ' ' && c != '/') account.push_back(c);
      // The BIC goes out only when BIC-shaped: a stored value with a line break would start a new field.
      const std::string bic = cp.bic && is_bic_shaped(*cp.bic) ? cp.bic.str() : "";
      out.push_back({"CNTP", account + "/" + bic + "/" +
                                 to_swift_charset(replace_slash(cp.name.value_or(""))) + "/" +
                                 to_swift_charset(replace_slash(cp.town.value_or("")))});
    }
    if (d.creditor_reference) {
      out.push_back({"REMI", to_swift_charset("STRD/" + d.creditor_reference->issuer.value_or("CUR") + "/" +
                                              d.creditor_reference->reference)});
    } else {
      std::string text;
      if (!d.remittance_lines.empty()) {
        for (const auto& line : d.remittance_lines) {
          if (!text.empty()) text.push_back(' ');
          text += line;
        }
      } else {
        text = entry.additional_info.value_or("");
      }
      text = to_swift_charset(text);
      if (!text.empty()) out.push_back({"REMI", "USTD//" + text});
    }
    if (d.purpose) out.push_back({"PURP", "/CD/" + to_swift_charset(*d.purpose)});
    if (d.return_reason) out.push_back({"RTRN", "/CD/" + to_swift_charset(*d.return_reason)});
    if (d.ultimate_creditor)
      out.push_back({"ULTC", to_swift_charset(replace_slash(*d.ultimate_creditor)) + "/"});
    if (d.ultimate_debtor) out.push_back({"ULTD", to_swift_charset(replace_slash(*d.ultimate_debtor)) + "/"});
  } else if (entry.details.empty()) {
    add_sepa_type(out, entry);
    if (entry.additional_info) {
      std::string text = to_swift_charset(*entry.additional_info);
      if (!text.empty()) out.push_back({"REMI", "USTD//" + text});
    }
  } else {
    add_sepa_type(out, entry);
    for (const auto& d : entry.details) {
      if (d.payment_info_id) {
        add_converted(out, "PREF", d.payment_info_id);
        break;
      }
    }
    const unsigned decimals = currency_decimals(statement_currency);
    std::string list;
    for (std::size_t i = 0; i < entry.details.size(); ++i) {
      const auto& d = entry.details[i];
      if (i > 0) list += ", ";
      if (d.counterparty.name) list += *d.counterparty.name;
      else if (!d.remittance_lines.empty()) list += d.remittance_lines.front();
      // A part against the batch's direction is written negative, so the parts still add up to the batch.
      if (d.amount)
        list += (d.credit && *d.credit != entry.credit ? " -" : " ") +
                format_amount(magnitude(*d.amount), decimals, ',');
    }
    out.push_back(
        {"REMI", "USTD//" + to_swift_charset("VERZAMELBOEKING " + std::to_string(entry.details.size()) +
                                             " POSTEN: " + list)});
  }
  return out;
}

std::string mt86_text(const std::vector<Mt86SubField>& fields) {
  std::string text;
  for (const auto& f : fields) {
    text.push_back('/');
    text += f.code;
    text.push_back('/');
    text += f.value;
    text.push_back('/');
  }
  return text;
}

std::vector<std::string> cut_mt86_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string rest(text);
  // A line must not start with ":" or "-", nor with blanks before one: readers take those for a new
  // field or for the end of the message.
  auto bad_start = [&](std::size_t at) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    return at < rest.size() && (rest[at] == ':' || rest[at] == '-') ? at : std::string::npos;
  };
  std::size_t pos = 0;
  while (pos < rest.size()) {
    std::size_t len = std::min(kLineWidth, rest.size() - pos);
    if (pos + len < rest.size()) {
      while (len > 1 && bad_start(pos + len) != std::string::npos) --len;
      // No break point avoids it: that one character becomes ".".
      if (const auto at = bad_start(pos + len); at != std::string::npos) {
        len = kLineWidth;
        if (const auto again = bad_start(pos + len); again != std::string::npos) rest[again] = '.';
      }
    }
    lines.push_back(rest.substr(pos, len));
    pos += len;
  }
  return lines;
}

Mt86Lines shorten_mt86(std::vector<Mt86SubField> fields) {
  Mt86Lines result;
  result.lines = cut_mt86_lines(mt86_text(fields));
  if (result.lines.size() <= kMaxLines) return result;
  result.shortened = true;

  auto remi = std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.code == "REMI"; });
  if (remi != fields.end() && remi->value.starts_with("USTD//") && remi->value.size() > 6) {
    // Any text longer than 6 full lines cannot fit; jump there before trimming one character at a time.
    const std::size_t others = mt86_text(fields).size() - remi->value.size();
    const std::size_t fits = kMaxLines * kLineWidth;
    if (others < fits && remi->value.size() > fits - others)
      remi->value.resize(std::max<std::size_t>(6, fits - others));
    else if (others >= fits) remi->value.resize(6);
    result.lines = cut_mt86_lines(mt86_text(fields));
    while (result.lines.size() > kMaxLines && remi->value.size() > 6) {
      remi->value.pop_back();
      result.lines = cut_mt86_lines(mt86_text(fields));
    }
  }
  for (std::string_view code : {"ULTD", "ULTC", "PURP", "TRTP", "PREF", "CSID", "REMI"}) {
    if (result.lines.size() <= kMaxLines) break;
    std::erase_if(fields, [&](const auto& f) { return f.code == code; });
    result.lines = cut_mt86_lines(mt86_text(fields));
  }
  if (result.lines.size() > kMaxLines) result.lines.resize(kMaxLines);
  return result;
}

}  // namespace od::bookkeeping::bank
