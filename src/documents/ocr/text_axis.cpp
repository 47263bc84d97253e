#include "documents/ocr/text_axis.hpp"

#include <algorithm>
#include <cmath>

#include "documents/ocr/grey_stretch.hpp"

namespace od::documents::ocr {
namespace {

// Ink is a pixel clearly darker than its surroundings, so shadows and coloured paper count as paper.
constexpr int kInkContrast = 24;

// The ink: darker than the mean of its window by the contrast, from an integral image.
std::vector<std::uint8_t> ink_of(const std::vector<std::uint8_t>& grey, std::uint32_t width,
                                 std::uint32_t height) {
  const std::size_t w = width, h = height;
  std::vector<std::uint64_t> sums((w + 1) * (h + 1), 0);
  for (std::size_t y = 0; y < h; ++y) {
    std::uint64_t row = 0;
    for (std::size_t x = 0; x < w; ++x) {
      row += grey[y * w + x];
      sums[(y + 1) * (w + 1) + x + 1] = sums[y * (w + 1) + x + 1] + row;
    }
  }
  const std::size_t radius = std::max<std::size_t>(4, std::max(w, h) / 64);
  std::vector<std::uint8_t> ink(w * h, 0);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t y0 = y > radius ? y - radius : 0, y1 = std::min(h, y + radius + 1);
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t x0 = x > radius ? x - radius : 0, x1 = std::min(w, x + radius + 1);
      const std::uint64_t sum = sums[y1 * (w + 1) + x1] - sums[y0 * (w + 1) + x1] - sums[y1 * (w + 1) + x0] +
                                sums[y0 * (w + 1) + x0];
      const std::uint64_t count = (y1 - y0) * (x1 - x0);
      ink[y * w + x] = (grey[y * w + x] + kInkContrast) * count < sum ? 1 : 0;
    }
  }
  return ink;
}

// Ruled lines and frames are not text: ink in a run longer than a glyph, across or down, is dropped.
void drop_rules(std::vector<std::uint8_t>& ink, std::size_t w, std::size_t h, std::size_t longest_glyph) {
  std::vector<std::uint8_t> rule(ink.size(), 0);
  auto mark_runs = [&](std::size_t start, std::size_t count, std::size_t step) {
    std::size_t run = 0;
    for (std::size_t i = 0; i <= count; ++i) {
      if (i < count && ink[start + i * step]) {
        ++run;
        continue;
      }
      if (run > longest_glyph)
        for (std::size_t j = i - run; j < i; ++j) rule[start + j * step] = 1;
      run = 0;
    }
  };
  for (std::size_t y = 0; y < h; ++y) mark_runs(y * w, w, 1);
  for (std::size_t x = 0; x < w; ++x) mark_runs(x, h, w);
  for (std::size_t i = 0; i < ink.size(); ++i)
    if (rule[i]) ink[i] = 0;
}

double change_energy(const std::vector<double>& counts) {
  double energy = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    const double d = counts[i] - counts[i - 1];
    energy += d * d;
  }
  return energy;
}

// The share of nearly empty lines between the first and the last with ink; one more of each, so a page
// without any stays at a share above zero.
double blank_share(const std::vector<double>& counts) {
  std::size_t first = 0, last = counts.size();
  while (first < counts.size() && counts[first] == 0) ++first;
  while (last > first && counts[last - 1] == 0) --last;
  double blank = 0;
  for (std::size_t i = first; i < last; ++i)
    if (counts[i] <= 1) ++blank;
  return (blank + 1) / double(last - first + 1);
}

// The ink beside a line's core that lets it vote for its side.
constexpr double kLeastVote = 6;

// Each line's ink above and below its core, the rows holding at least half its densest row's ink; lines
// found per strip of the page, so text columns side by side whose lines do not align stay apart.
void ink_around_cores(const std::vector<std::uint8_t>& ink, std::size_t w, std::size_t h, double& above,
                      double& below, LineProfile::Sides* sides = nullptr) {
  const std::size_t strips = 4, strip = (w + strips - 1) / strips;
  std::vector<double> rows(h);
  for (std::size_t x0 = 0; x0 < w; x0 += strip) {
    const std::size_t x1 = std::min(w, x0 + strip);
    for (std::size_t y = 0; y < h; ++y) {
      rows[y] = 0;
      for (std::size_t x = x0; x < x1; ++x) rows[y] += ink[y * w + x];
    }
    for (std::size_t y = 0; y < h;) {
      if (rows[y] == 0) {
        ++y;
        continue;
      }
      std::size_t end = y;
      double peak = 0;
      while (end < h && rows[end] > 0) peak = std::max(peak, rows[end++]);
      std::size_t core_top = y, core_bottom = end - 1;
      while (rows[core_top] * 2 < peak) ++core_top;
      while (rows[core_bottom] * 2 < peak) --core_bottom;
      double line_above = 0, line_below = 0;
      for (std::size_t i = y; i < core_top; ++i) line_above += rows[i];
      for (std::size_t i = core_bottom + 1; i < end; ++i) line_below += rows[i];
      above += line_above;
      below += line_below;
      // A line votes where one side holds clearly more; a few stray pixels either way say nothing.
      if (sides && std::max(line_above, line_below) >= kLeastVote) {
        sides->lines_before += line_above > 2 * line_below;
        sides->lines_after += line_below > 2 * line_above;
      }
      y = end;
    }
  }
}

// The ink of lines along the rows sheared level: of the slopes up to about 3.5 degrees either way, the one
// whose rows change most sharply, as across lines that run level. height is the sheared rows' count; rows
// gets the ink of each sheared row.
std::vector<std::uint8_t> levelled(const std::vector<std::uint8_t>& ink, std::size_t w, std::size_t h,
                                   std::size_t& height, std::vector<double>& rows) {
  constexpr int kSteps = 15;
  constexpr double kStep = 0.004;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> dots;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (ink[y * w + x]) dots.emplace_back(std::uint32_t(x), std::uint32_t(y));
  const std::size_t pad = std::size_t(kSteps * kStep * double(w) / 2) + 1;
  height = h + 2 * pad;
  auto row_of = [&](double slope, std::uint32_t x, std::uint32_t y) {
    return std::size_t(std::ptrdiff_t(y + pad) + std::lround(slope * (double(x) - double(w) / 2)));
  };
  std::vector<double> counts(height);
  double best_slope = 0, best = -1;
  for (int k = 0; k <= 2 * kSteps; ++k) {
    // Level first, then ever steeper either way: a tie keeps the gentler slope.
    const double slope = (k % 2 ? 1 : -1) * ((k + 1) / 2) * kStep;
    std::fill(counts.begin(), counts.end(), 0);
    for (const auto& [x, y] : dots) counts[row_of(slope, x, y)] += 1;
    const double energy = change_energy(counts);
    if (energy > best) {
      best = energy;
      best_slope = slope;
    }
  }
  std::vector<std::uint8_t> out(w * height, 0);
  rows.assign(height, 0);
  for (const auto& [x, y] : dots) {
    const std::size_t row = row_of(best_slope, x, y);
    out[row * w + x] = 1;
    rows[row] += 1;
  }
  return out;
}

}  // namespace

LineProfile line_profile(const Bitmap& bitmap) {
  const std::size_t w = bitmap.width, h = bitmap.height;
  if (w < 2 || h < 2 || bitmap.bgra.size() < w * h * 4) return {0, 0, 1, 1};
  auto ink = ink_of(grey_over_white(bitmap), bitmap.width, bitmap.height);
  drop_rules(ink, w, h, std::max(w, h) / 8);
  std::vector<double> rows(h, 0), columns(w, 0);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (ink[y * w + x]) {
        rows[y] += 1;
        columns[x] += 1;
      }
  LineProfile profile{change_energy(rows), change_energy(columns), blank_share(rows), blank_share(columns)};
  ink_around_cores(ink, w, h, profile.ink_above, profile.ink_below);
  std::size_t height = 0;
  std::vector<double> level_counts;
  const auto level = levelled(ink, w, h, height, level_counts);
  profile.level_row_change = change_energy(level_counts);
  profile.level_blank_rows = blank_share(level_counts);
  auto& rows_sides = profile.level_rows;
  ink_around_cores(level, w, height, rows_sides.before, rows_sides.after, &rows_sides);
  // Lines running down are lines along the rows of the page turned: its rows are the page's columns.
  std::vector<std::uint8_t> turned(ink.size());
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) turned[x * h + y] = ink[y * w + x];
  const auto level_turned = levelled(turned, h, w, height, level_counts);
  profile.level_column_change = change_energy(level_counts);
  profile.level_blank_columns = blank_share(level_counts);
  auto& columns_sides = profile.level_columns;
  ink_around_cores(level_turned, h, height, columns_sides.before, columns_sides.after, &columns_sides);
  return profile;
}

namespace {

// Both signs must point the same way, each by its margin; real invoices show at least 1.7 and 2.8.
constexpr double kSharper = 1.25, kEmptier = 2;

TextAxis axis_of(double row_change, double column_change, double blank_rows, double blank_columns) {
  if (row_change > kSharper * column_change && blank_rows > kEmptier * blank_columns) return TextAxis::Rows;
  if (column_change > kSharper * row_change && blank_columns > kEmptier * blank_rows)
    return TextAxis::Columns;
  return TextAxis::Unclear;
}

}  // namespace

TextAxis text_axis(const LineProfile& p) {
  return axis_of(p.row_change, p.column_change, p.blank_rows, p.blank_columns);
}

TextAxis levelled_axis(const LineProfile& p) {
  const TextAxis axis = text_axis(p);
  const TextAxis level =
      axis_of(p.level_row_change, p.level_column_change, p.level_blank_rows, p.level_blank_columns);
  if (axis == TextAxis::Unclear) return level;
  // Photos of a page on its side, its lines keystoned, passed for lines along the rows unlevelled, or
  // upright ones for lines down; levelled, the other way changed more sharply, as it should.
  const bool rows = axis == TextAxis::Rows;
  const double along = rows ? p.level_row_change : p.level_column_change;
  const double across = rows ? p.level_column_change : p.level_row_change;
  return across > kSharper * along ? TextAxis::Unclear : axis;
}

bool upright_print(const LineProfile& p) {
  constexpr double kAbove = 1.25, kLeastInk = 200;
  // The levelled lines must not say otherwise: on a page fed in crooked the unlevelled cores smear, and an
  // upside-down licence page scanned 1 degree off passed for upright, where levelled it had half as much
  // ink above its lines as below.
  return levelled_axis(p) == TextAxis::Rows && p.ink_above >= kLeastInk &&
         p.ink_above > kAbove * p.ink_below && p.level_rows.before >= p.level_rows.after;
}

std::optional<std::uint32_t> turn_from_print(const LineProfile& p) {
  // On scans of 9 invoices in three looks at every turn, the ink on the side of the lines' tops was 1.0 to
  // 5 times that on the other side, and never less. The lines must agree too, many of them: a single
  // block of text ragged on one side has its ink one-sided across its lines as well. A dense table of
  // many short lines holds less ink beside them (1.4 times on one invoice) but votes as clearly; where
  // many lines vote for one side, a smaller margin of ink does.
  constexpr double kOneSided = 1.8, kLeastInk = 400, kAgreeing = 3, kOtherAxis = 1.5;
  constexpr double kManyOneSided = 1.3;
  constexpr int kLeastLines = 12, kManyLines = 30;
  // True where the sides' after is the heavy one, false where before is, nothing where neither clearly.
  auto heavy_after = [&](const LineProfile::Sides& s) -> std::optional<bool> {
    auto one_sided = [&](double heavy, double light, int voting, int against) {
      const double margin = voting >= kManyLines ? kManyOneSided : kOneSided;
      return heavy >= kLeastInk && heavy > margin * light && voting >= kLeastLines &&
             voting > kAgreeing * against;
    };
    if (one_sided(s.after, s.before, s.lines_after, s.lines_before)) return true;
    if (one_sided(s.before, s.after, s.lines_before, s.lines_after)) return false;
    return std::nullopt;
  };
  // The levelled lines must also run the way the axis says, far more of them voting along it than across:
  // a skewed photo of a receipt upside down was taken for lines running down, and its ragged right edge
  // then looked like the tops of lines.
  auto voting = [](const LineProfile::Sides& s) { return s.lines_before + s.lines_after; };
  const int along_rows = voting(p.level_rows), along_columns = voting(p.level_columns);
  switch (levelled_axis(p)) {
    case TextAxis::Rows:
      if (along_rows < kOtherAxis * along_columns) break;
      if (heavy_after(p.level_rows) == true) return 180u;
      break;
    // A page turned a quarter clockwise has the tops of its lines on the right.
    case TextAxis::Columns:
      if (along_columns < kOtherAxis * along_rows) break;
      if (auto after = heavy_after(p.level_columns)) return *after ? 270u : 90u;
      break;
    case TextAxis::Unclear:
      break;
  }
  return std::nullopt;
}

}  // namespace od::documents::ocr
