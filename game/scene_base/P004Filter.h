// PemmyUnits::P004Filter: a bag of integers drawn at random without repetition.
//
// The owner fills and clears the list itself (values from 1 up: 0 is the answer of an empty or
// used-up bag) and may mark entries used before drawing. Every draw reshuffles the whole list in
// place, used entries included, so the list's order changes with each draw.
#pragma once

#include <cstdint>
#include <vector>

namespace PemmyUnits {

struct FilterEntry {
    int32_t value = 0;
    bool used = false;
};

class P004Filter {
  public:
    // A value chosen uniformly among the entries not yet used, now marked used; 0 when there is none.
    int getFilerRandomData();

    std::vector<FilterEntry> filterList;
};

} // namespace PemmyUnits
