/*
 * Measures how far two row timelines agree and cuts two renderings into matching pieces at their
 * row starts; the count the first function returns can serve as the second's `rows`.
 */
#include "oracle/row_timeline.h"

#include <algorithm>

namespace oracle {

std::size_t FirstDifferentRow(const std::vector<RowStart>& a, const std::vector<RowStart>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  // Frames are left out of the comparison, since the same row may start at different times in the
  // two players.
  for (std::size_t i = 0; i < n; ++i)
    if (a[i].order != b[i].order || a[i].row != b[i].row) return i;
  return n;
}

Aligned AlignByRows(const std::vector<double>& ours, const std::vector<RowStart>& ourRows,
                    const std::vector<double>& theirs, const std::vector<RowStart>& theirRows, std::size_t rows) {
  Aligned out;
  rows = std::min({rows, ourRows.size(), theirRows.size()});
  for (std::size_t i = 0; i < rows; ++i) {
    // A row runs to the next row's start, the last one to the end of its rendering.
    const std::size_t ourFrom = std::min(ourRows[i].frame, ours.size());
    const std::size_t theirFrom = std::min(theirRows[i].frame, theirs.size());
    // The end comes from the whole timeline, not from `rows`, so the last row compared still stops
    // where an uncompared one follows.
    const std::size_t ourTo = i + 1 < ourRows.size() ? std::min(ourRows[i + 1].frame, ours.size()) : ours.size();
    const std::size_t theirTo =
        i + 1 < theirRows.size() ? std::min(theirRows[i + 1].frame, theirs.size()) : theirs.size();
    // The inner minimums keep the unsigned subtraction from wrapping if a row's end lies before
    // its start. Rows of 882 and 880 frames give 880, dropping our last 2.
    const std::size_t length = std::min(ourTo - std::min(ourTo, ourFrom), theirTo - std::min(theirTo, theirFrom));
    // Both sides grow by the same length, so each row starts at one shared index in the two
    // outputs.
    out.ours.insert(out.ours.end(), ours.begin() + static_cast<std::ptrdiff_t>(ourFrom),
                    ours.begin() + static_cast<std::ptrdiff_t>(ourFrom + length));
    out.theirs.insert(out.theirs.end(), theirs.begin() + static_cast<std::ptrdiff_t>(theirFrom),
                      theirs.begin() + static_cast<std::ptrdiff_t>(theirFrom + length));
  }
  return out;
}

}  // namespace oracle
