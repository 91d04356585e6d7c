/*
 * Builds the card price table from constants, on the first lookup and again after a change of
 * language, though the prices stay the same.
 */
#include "game/shell/tables/P032CardTemplate.h"

namespace {
struct Row {
    const char* key;
    int32_t price;
};
// clang-format off
const Row kRows[] = {
    {"1",  5},
    {"2", 10},
    {"3", 15},
    {"4", 20},
    {"5", 25},
    {"6", 30},
    {"7", 35},
    {"8", 40},
};
// clang-format on
} // namespace

void P032CardTemplate::InitData() {
    using Table = ConfigDataTemplate<P032CardTemplate>;
    if (!Table::beginBuild()) return;
    for (const Row& r : kRows)
        Table::addRow(new P032CardTemplate{r.key, r.price});
}
