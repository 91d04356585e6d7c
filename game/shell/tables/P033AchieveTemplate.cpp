/*
 * Builds the achievement threshold table from constants; the rows are remade after a change of
 * language with the same numbers.
 */
#include "game/shell/tables/P033AchieveTemplate.h"

namespace {
struct Row {
    const char* key;
    // Thresholds never fall from level1 to level3. Where all three are 1, a count of 1 reaches
    // every level at once.
    int32_t level1, level2, level3;
};
// clang-format off
const Row kRows[] = {
    {"p001",    12, 25, 45},
    {"p002",    10, 25, 40},
    {"p003",     4, 10, 22},
    {"p004",     5, 10, 20},
    {"p005",    12, 25, 50},
    {"p006",     3, 10, 20},
    {"p007",    20, 40, 70},
    {"p008",    25, 50, 85},
    {"p009",    15, 35, 70},
    {"collect",  2,  4,  8},
    {"clear01",  1,  1,  1},
    {"clear02",  1,  1,  1},
    {"clear03",  1,  1,  1},
};
// clang-format on
} // namespace

void P033AchieveTemplate::InitData() {
    using Table = ConfigDataTemplate<P033AchieveTemplate>;
    if (!Table::beginBuild()) return;
    for (const Row& r : kRows)
        Table::addRow(new P033AchieveTemplate{r.key, r.level1, r.level2, r.level3});
}
