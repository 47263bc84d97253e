// Which way a page's text lines run, from the pixels of a small rendering and without reading: across the
// lines the ink comes and goes line by line, along them it is spread evenly. It tells 0 and 180 degrees
// from 90 and 270; the ink above and below the lines tells upright print from upside down.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "documents/ocr/ocr_platform.hpp"

namespace od::documents::ocr {

// Longest side of the rendering the axis is measured on.
inline constexpr double kAxisSide = 1000;

// Across text lines the ink changes sharply from one pixel line to the next and the gaps between the
// lines are empty; along them neither.
struct LineProfile {
  double row_change = 0;  // the sum of squared changes of the ink count from row to row
  double column_change = 0;
  double blank_rows = 1;  // the share of rows with next to no ink, within the inked part
  double blank_columns = 1;
  // Along the rows, the ink of each text line above its densest band and below it: in Latin print
  // ascenders, capitals and digits stand above the x-height far more than descenders hang below it.
  double ink_above = 0;
  double ink_below = 0;
  // The same on the ink levelled first, so a scan skewed by a degree or two does not smear each line into
  // its neighbours' rows, with how many lines hold more on each side: along the rows before is above and
  // after below, along the columns before is left and after right.
  struct Sides {
    double before = 0;
    double after = 0;
    int lines_before = 0;
    int lines_after = 0;
  };
  Sides level_rows;
  Sides level_columns;
  // The changes and blank shares of the levelled rows, and of the columns levelled on their own.
  double level_row_change = 0;
  double level_column_change = 0;
  double level_blank_rows = 1;
  double level_blank_columns = 1;
};

LineProfile line_profile(const Bitmap& bitmap);

enum class TextAxis { Unclear, Rows, Columns };

// Rows when the text runs along the rows (upright or upside down), Columns when it runs along the columns
// (on its side); Unclear unless one clearly outweighs the other.
TextAxis text_axis(const LineProfile& profile);

// The same, and where it is unclear, measured on the rows and the columns each levelled first: a page
// skewed from about 1.5 degrees, or photographed, smears its lines across each other's rows unlevelled.
// Unclear where the levelled lines change more sharply the other way. On 1184 scans and photos of real
// pages at every quarter turn it was never wrong, where the unlevelled axis alone was wrong on 4 photos.
TextAxis levelled_axis(const LineProfile& profile);

// Lines along the rows with clearly more ink above their cores than below: upright print. On real scans
// upright pages show 1.5 to 7 times as much above, upside-down ones at most 0.72 times; capitals and
// digits alone show next to nothing either way and are left open, as is a page whose levelled lines show
// more ink below them.
bool upright_print(const LineProfile& profile);

// The clockwise turn that stands the print upright, from the ink around its lines alone, where that ink
// is one-sided by a wide margin: 180 for lines along the rows with far more ink below their cores, 90 or
// 270 for lines along the columns with far more ink on one side. Nothing where the pixels leave it open:
// a wrong turn is worse than a slow one, so those pages go on to the orientation guess.
std::optional<std::uint32_t> turn_from_print(const LineProfile& profile);

}  // namespace od::documents::ocr
