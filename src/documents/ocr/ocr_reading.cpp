#include "documents/ocr/ocr_reading.hpp"

#include <charconv>
#include <cmath>

namespace od::documents::ocr {

Json float_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  // Whole pixel values (the usual case) are written without a fraction.
  if (value == std::trunc(value) && std::fabs(value) < 1e15f) return static_cast<std::int64_t>(value);
  // The JSON library keeps doubles: go through the float's own shortest text so 0.1f stays 0.1.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double widened = value;
  if (ec == std::errc()) std::from_chars(buffer, end, widened);
  return widened;
}

Json serialize_ocr_reading(const OcrReading& reading) {
  Json lines = Json::array();
  for (const auto& line : reading.lines) {
    Json words = Json::array();
    for (const auto& w : line.words) {
      words.push_back(Json{{"text", w.text},
                           {"x", float_json(w.x)},
                           {"y", float_json(w.y)},
                           {"width", float_json(w.width)},
                           {"height", float_json(w.height)}});
    }
    lines.push_back(Json{{"text", line.text}, {"words", std::move(words)}});
  }
  return Json{{"text", reading.text},         {"width", reading.width},    {"height", reading.height},
              {"language", reading.language}, {"lines", std::move(lines)}, {"rotation", reading.rotation}};
}

void to_json(Json& j, const OcrReading& reading) { j = serialize_ocr_reading(reading); }

}  // namespace od::documents::ocr
