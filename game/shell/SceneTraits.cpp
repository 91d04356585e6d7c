/*
 * Keeps one constant row per scene, with its banner place, music key and flags, and hands rows out
 * by number. The scene number is itself the index, so a lookup needs no search, and compile-time
 * checks guard the order and count of the rows.
 */
#include "game/shell/SceneTraits.h"

#include <iterator>

namespace {

constexpr BannerPlace kNo = BannerPlace::None;
constexpr BannerPlace kTop = BannerPlace::Top;
constexpr BannerPlace kBottom = BannerPlace::Bottom;

// Indexed by the scene number.
constexpr SceneTraits kTraits[] = {
    {kGameNone, kNo, "", false, false},
    {kP001Lobby, kTop, "BGM:P001", true, false},
    {kP002Hall, kTop, "BGM:P002", true, false},
    {kP002Fire, kTop, "BGM:P002", false, true},
    {kP002Tree, kBottom, "BGM:P002", false, true},
    {kP002Music, kTop, "", false, true},
    {kP003Kitchen, kNo, "BGM:P003", true, false},
    {kP004Pemmyroom, kBottom, "BGM:P004", true, false},
    {kP004Sock, kTop, "", false, true},
    {kP004Cloth, kTop, "BGM:P004", false, true},
    {kP005Dining, kNo, "BGM:P005", true, false},
    {kP006Dadroom, kNo, "BGM:P006", true, false},
    {kP006Change, kNo, "BGM:P006", false, true},
    {kP006Packaging, kNo, "BGM:P006", false, true},
    {kP007Attic, kBottom, "BGM:P007", true, false},
    {kP007Firework, kBottom, "BGM:P007", false, true},
    {kP008Snowfight, kNo, "BGM:P008", true, false},
    {kP009Ski, kNo, "BGM:P009", true, false},
    {kP031Main, kBottom, "BGM:P031", false, false},
    {kP032Card, kBottom, "BGM:P032", false, false},
    {kP032Send, kBottom, "BGM:P032", false, false},
    {kP033Achieve, kBottom, "BGM:P033", false, false},
    {kP041Home, kNo, "BGM:P041", false, false},
};

// Compares each row's own number with its index: with rows 3 and 4 swapped, index 3 would hold 4
// and the build would stop.
constexpr bool rowsInOrder() {
    for (size_t i = 0; i < std::size(kTraits); ++i)
        if (static_cast<size_t>(kTraits[i].game) != i) return false;
    return true;
}
static_assert(rowsInOrder(), "one row per scene number, in order");
// The order check alone would still pass with the last row missing; 22 + 1 asks for 23 rows, row 0
// included.
static_assert(std::size(kTraits) == kP041Home + 1, "a row for every scene");

} // namespace

const SceneTraits& sceneTraits(int game) {
    // Numbers such as -1 or 23 get row 0, so the reference is always valid.
    if (game < 0 || game >= static_cast<int>(std::size(kTraits))) return kTraits[kGameNone];
    return kTraits[game];
}
