// CAMT.053 reader: Stmt elements to statements, by local element names only, so every
// camt.053 version reads alike. It never fails; what it cannot use stays absent.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "bookkeeping/bank/model.hpp"
#include "common/result.hpp"

namespace od::bookkeeping::bank {

std::string_view local_name(const pugi::xml_node& node);
pugi::xml_node child_element(const pugi::xml_node& element, std::string_view name);
std::optional<std::string> child_text(pugi::xml_node element, std::initializer_list<std::string_view> path);
std::optional<std::string> amount_currency(const pugi::xml_node& element);
std::optional<std::pair<Amount, std::string>> read_camt_amount(const pugi::xml_node& element);
std::optional<BankDate> read_camt_date(const pugi::xml_node& element, std::string_view name);

// One statement per currency: a Stmt of an account held in several currencies gives each currency whose
// booked balances it reports a statement of its own, with that currency's balances and entries.
std::vector<BankStatement> read_camt_statement(const pugi::xml_node& stmt, ConversionTally& tally);
// `statement_day` dates an entry that has no date of its own; without it such an entry is left out.
std::optional<BankEntry> read_camt_entry(const pugi::xml_node& ntry, ConversionTally& tally,
                                         std::optional<BankDate> statement_day = std::nullopt);
// `currency` is the entry's: a detail's amount in another currency is left out.
TransactionDetails read_camt_tx_details(const pugi::xml_node& tx, bool credit, bool reversal,
                                        std::string_view currency);

// The statements of a CAMT.053 document, parsed in place from `text` into `doc`. Errors: "Ongeldige XML: …"
// (a document type declaration included), "Dit is een CAMT.052- of CAMT.054-bestand, geen
// CAMT.053-afschrift", "Geen CAMT.053-afschrift gevonden (BkToCstmrStmt ontbreekt)", "Het CAMT.053-bestand
// bevat geen afschriften".
Result<std::vector<BankStatement>> read_camt053_document(std::string& text, ConversionTally& tally,
                                                         pugi::xml_document& doc);

}  // namespace od::bookkeeping::bank
