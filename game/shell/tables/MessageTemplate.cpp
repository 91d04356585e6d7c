/*
 * Builds the popup text table from one constant array that holds both languages side by side. A
 * lookup in ConfigDataTemplate calls InitData, which returns at once while the table is current
 * and otherwise turns each array entry into a heap row with the text of one language. The rows
 * don't keep the other language's text, so a change of language replaces the whole table instead
 * of switching a flag.
 */
#include "game/shell/tables/MessageTemplate.h"

namespace {
struct Row {
    // Must be unique in the array, as addRow frees the later row of a repeated key. Lis matches up
    // to a colon: Lis("p033") gives the 26 achievement rows, but Lis("p033:achieve") looks for
    // "p033:achieve:" and gives none.
    const char* key;
    // Both texts of an entry hold the same number of "%d", one or none, so a caller can fill in
    // either without knowing the language.
    const char* english;
    const char* chinese;
};
// The two sets are not word-for-word translations of each other; each is used as written.
// clang-format off
const Row kRows[] = {
    {"pemmy:more",     "Collect more loving hearts\nto unlock this card.",                       "对不起，你缺少\n足够的爱心。"},
    {"pemmy:back",     "Are you sure\nyou want to return\nto the main screen?",                  "你确定你要离开吗？"},
    {"pemmy:unlock",   "Are you sure you\nwant to exchange\nyour hearts for this?",              "你确定要花费爱心\n解锁这个卡片吗？"},
    {"p033:achieve01", "Collect %d pieces of garbage with a vacuum cleaner to get this gift!",   "使用吸尘器吸入%d个垃圾来获得这个礼物！"},
    {"p033:achieve02", "Switch on %d Christmas lights to get this gift!",                        "点亮%d个圣诞树灯泡\n来获得这个礼物！"},
    {"p033:achieve03", "Cook %d gingerbread men to get this gift!",                              "制作完成%d个姜饼人来获得这个礼物！"},
    {"p033:achieve04", "Make %d stockings to get this gift!",                                    "制作%d只袜子\n来获得这个礼物！"},
    {"p033:achieve05", "Make the Pemmy's family have %d cakes to get this gift!",                "吃%d个蛋糕来\n获得这个礼物！"},
    {"p033:achieve06", "Wrap %d Christmas gifts to get this gift!",                              "一共包装%d个圣诞礼物\n来获得这个礼物！"},
    {"p033:achieve07", "Set off %d clusters of fireworks to get this gift!",                     "总共引爆%d个烟花来获得这个礼物！"},
    {"p033:achieve08", "Hit %d rivals with snowballs to get this gift!",                         "总共用雪球击中%d个对手来获得这个礼物！"},
    {"p033:achieve09", "Get %d flags on the ski run to get this gift!",                          "总共撞倒%d个滑雪道上的旗帜来获得这个礼物！"},
    {"p033:achieve10", "Collect %d Christmas cards to get this gift!",                           "收集%d张圣诞贺卡来\n获得这个礼物！"},
    {"p033:achieve11", "Complete the dining room game once to get this gift!",                   "完成客厅的小游戏来获得这个礼物！"},
    {"p033:achieve12", "Send 1 Christmas card successfully to get this gift!",                   "成功寄出一张圣诞贺卡来获得这个礼物！"},
    {"p033:achieve13", "Complete all the games to get this gift!",                               "完成所有的小游戏来获得这个礼物！"},
    {"p033:done01",    "Collected %d pieces of garbage with a vacuum cleaner!",                  "总共用吸尘器\n吸入了%d个垃圾！"},
    {"p033:done02",    "Switched on %d Christmas lights!",                                       "点亮了%d个圣诞树灯泡！"},
    {"p033:done03",    "Cooked %d gingerbread men!",                                             "制作完成了%d个姜饼人！"},
    {"p033:done04",    "Made %d stockings!",                                                     "织袜子最高连击数达到%d！"},
    {"p033:done05",    "Made the Pemmy's family have %d cakes!",                                 "啵啵一家总共吃了%d个蛋糕！"},
    {"p033:done06",    "Wrapped %d Christmas gifts!",                                            "一共包装了%d个圣诞礼物！"},
    {"p033:done07",    "Set off %d clusters of fireworks!",                                      "总共引爆了%d个烟花！"},
    {"p033:done08",    "Hit %d rivals with snowballs!",                                          "总共用雪球击中了%d个对手！"},
    {"p033:done09",    "Got %d flags on the ski run!",                                           "总共撞倒了%d个\n滑雪道上的旗帜！"},
    {"p033:done10",    "Collected %d Christmas cards!",                                          "收集了%d张圣诞贺卡！"},
    {"p033:done11",    "Completed the dining room game once!",                                   "完成了客厅的小游戏！"},
    {"p033:done12",    "Sent 1 Christmas card successfully!",                                    "成功寄出了一张\n圣诞贺卡！"},
    {"p033:done13",    "Completed all the games!",                                               "完成了所有的小游戏！"},
};
// clang-format on
} // namespace

void MessageTemplate::InitData() {
    using Table = ConfigDataTemplate<MessageTemplate>;
    // Has to run before any addRow, because it empties the table. It also marks the table current
    // before the rows exist, so leaving early after this line would keep a partial table until the
    // language changes.
    if (!Table::beginBuild()) return;
    // Read after beginBuild, which has just stored the new language name. On a change from English
    // to Chinese, an earlier read would still see the old name and pick the English texts.
    const bool chinese = Table::buildsChinese();
    for (const Row& r : kRows)
        Table::addRow(new MessageTemplate{r.key, chinese ? r.chinese : r.english});
}
