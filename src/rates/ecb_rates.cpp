#include "rates/ecb_rates.hpp"

namespace od::rates {

std::shared_ptr<EcbRates> EcbRates::load(std::string path) {
  auto rates = std::make_shared<EcbRates>(std::move(path), RateTable{});
  if (auto value = rates->file_.load()) {
    if (auto table = rate_table_from_json(*value)) rates->table_ = std::move(*table);
    else rates->file_.reject_loaded();
  }
  return rates;
}

RateTable EcbRates::snapshot() const {
  std::lock_guard lock(mutex_);
  return table_;
}

void EcbRates::store(RateTable table) {
  // A failed save is not reported: the next refresh writes the file again.
  (void)file_.save(write_rates_json(table));
  std::lock_guard lock(mutex_);
  table_ = std::move(table);
}

}  // namespace od::rates
