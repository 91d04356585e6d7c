// The scene names of Common.
#include "game/shell/Common.h"

#include <cstdio>
#include <cstdlib>

// Stays empty until the first getGameName call fills it, so code that reads the map directly must
// make such a call first.
std::map<GameNumber, std::string> Common::s_gameNamesMap;

namespace {

struct GameName {
    GameNumber number;
    const char* name;
};

const GameName kGameNames[] = {
    {kP001Lobby, "P001Lobby"},         {kP002Hall, "P002Hall"},       {kP002Fire, "P002Fire"},
    {kP002Tree, "P002Tree"},           {kP002Music, "P002Music"},     {kP003Kitchen, "P003Kitchen"},
    {kP004Pemmyroom, "P004Pemmyroom"}, {kP004Sock, "P004Sock"},       {kP004Cloth, "P004Cloth"},
    {kP005Dining, "P005Dining"},       {kP006Dadroom, "P006Dadroom"}, {kP006Change, "P006Change"},
    {kP006Packaging, "P006Packaging"}, {kP007Attic, "P007Attic"},     {kP007Firework, "P007Firework"},
    {kP008Snowfight, "P008Snowfight"}, {kP009Ski, "P009Ski"},         {kP031Main, "P031Main"},
    {kP032Card, "P032Card"},           {kP032Send, "P032Send"},       {kP033Achieve, "P033Achieve"},
    {kP041Home, "P041Home"},
};

} // namespace

std::string Common::getGameName(int number) {
    // The table is copied in once per process. emplace leaves an existing entry alone, so a name
    // put into the map earlier wins over the one in the table.
    static bool filled = false;
    if (!filled) {
        for (const GameName& g : kGameNames)
            s_gameNamesMap.emplace(g.number, g.name);
        filled = true;
    }
    auto it = s_gameNamesMap.find(static_cast<GameNumber>(number));
    if (it != s_gameNamesMap.end()) return it->second;
    // A number without an entry is padded to three digits: 50 gives "P050". The longest int takes
    // 11 characters, so 24 bytes are enough.
    char buf[24];
    std::snprintf(buf, sizeof buf, "P%03d", number);
    return buf;
}

GameNumber Common::getGameNumber(const std::string& text) {
    getGameName(1);                          // fills the table
    for (const auto& entry : s_gameNamesMap) // ascending number order
        if (entry.second == text) return entry.first;
    if (text.empty()) return kGameNone;
    // Undoes the fallback of getGameName by skipping the first character: "P050" is read from
    // "050" and gives 50. Text without digits there gives 0. The empty text had to be sorted out
    // above, because + 1 would step past its terminator.
    return static_cast<GameNumber>(std::atoi(text.c_str() + 1));
}
