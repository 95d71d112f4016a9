// Where each row begins, in output frames, as a player reports it: the comparisons cut both
// renderings at the rows' starts and compare row with row, because the two players' ticks are
// not equally long (see AlignByRows).
#pragma once

#include <cstddef>
#include <vector>

namespace oracle {

struct RowStart {
  std::size_t frame;
  int order;
  int row;
  bool operator==(const RowStart&) const = default;
};

// The first index at which the two lists name a different order/row (the common length when
// one runs out first).
std::size_t FirstDifferentRow(const std::vector<RowStart>& a, const std::vector<RowStart>& b);

// The two renderings cut row by row and laid end to end, each row as long as the shorter of
// its two renderings: the first `rows` rows of both timelines (which must name the same rows).
// Our ticks follow the CIA timer (reload = 1,773,447 / BPM at 709,379 Hz), about 0.1 % longer
// than the 2.5 ms x 125 / BPM libopenmpt gives a tick, and the first tick of a song runs at
// 125 BPM whatever the first row sets; over a minute or more the two drift apart by whole
// notes, so that comparing frame with frame would measure the drift, not the sound.
struct Aligned {
  std::vector<double> ours;
  std::vector<double> theirs;
};
Aligned AlignByRows(const std::vector<double>& ours, const std::vector<RowStart>& ourRows,
                    const std::vector<double>& theirs, const std::vector<RowStart>& theirRows, std::size_t rows);

}  // namespace oracle
