/*
 * Builds the turn table of the fireworks game from constants. InitData copies each array entry
 * into a heap row that the shared map then owns. The numbers don't depend on the language, yet a
 * change of language still rebuilds the rows and ends the life of old row pointers.
 */
#include "game/shell/tables/P007AtticTemplate.h"

namespace {
struct Row {
    const char* key;
    // Index 0 is launch point 1, so speed[3] becomes speed4.
    float speed[7];
    float interval;
    // In turn "3", points 2, 4 and 6 have digits 1, 2 and 3, so they launch at 0, 1.2 and 2.4
    // seconds.
    const char* order;
};
// clang-format off
const Row kRows[] = {
    // key    speed1 .. speed7                        interval  order
    {"1",  {  0,   0,   0, 140,   0,   0,   0}, 0.0f, "0"},
    {"2",  {  0,   0, 180,   0, 180,   0,   0}, 1.2f, "9,9,1,9,1,9,9"},
    {"3",  {  0, 240,   0, 220,   0, 240,   0}, 1.2f, "9,1,9,2,9,3,9"},
    {"4",  {240,   0, 260,   0, 260,   0, 240}, 1.0f, "4,9,3,9,2,9,1"},
    {"5",  {  0, 260, 280,   0, 280, 260,   0}, 1.0f, "0"},
    {"6",  {200,   0, 250,   0, 250,   0, 200}, 1.0f, "2,9,1,9,1,9,2"},
    {"7",  {  0, 260,   0, 280,   0, 260,   0}, 0.8f, "9,1,9,1,9,1,9"},
    {"8",  {260, 240,   0, 280,   0, 240, 260}, 0.8f, "3,2,9,1,9,2,3"},
    {"9",  {290, 300, 310, 320, 330, 340, 350}, 0.6f, "1,2,3,4,5,6,7"},
    {"10", {350, 340, 330, 320, 310, 300, 290}, 0.6f, "7,6,5,4,3,2,1"},
    {"11", {210, 230, 240, 250, 240, 230, 210}, 0.5f, "1,2,3,4,3,2,1"},
    {"12", {280, 260, 240, 220, 240, 260, 280}, 0.5f, "4,3,2,1,2,3,4"},
    {"13", {  0,   0,   0, 140,   0,   0,   0}, 0.0f, "0"},
};
// clang-format on
} // namespace

void P007AtticTemplate::InitData() {
    using Table = ConfigDataTemplate<P007AtticTemplate>;
    if (!Table::beginBuild()) return;
    for (const Row& r : kRows) {
        Table::addRow(new P007AtticTemplate{r.key, r.speed[0], r.speed[1], r.speed[2], r.speed[3], r.speed[4],
                                            r.speed[5], r.speed[6], r.interval, r.order});
    }
}
