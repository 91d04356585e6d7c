// The message popup: its text from the message table in the current language, its buttons tapped
// through the dispatcher, the back key, one popup per parent, and layouts that lack pieces.
#include "game/scene_base/P042.h"

#include "PopupFixture.h"
#include "engine/text/Label.h"
#include "framework/core/XKLayerJson.h"
#include "framework/core/XKSprite.h"
#include "game/scene_base/ZPModalDialogEx.h"
#include "game/shell/ConfigLanguageSetting.h"
#include "game/shell/tables/MessageTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Fixture whose open() wires counting call-backs into a popup, so a test can tell from m_positive,
// m_negative and m_lastEvent which answer was given and whether a touch caused it. The call-backs
// capture the fixture, so no click may reach such a popup once the test object is gone.
class MessagePopup : public PopupFixture {
  protected:
    // The language sits in a singleton that outlives the test, so it is put back here; otherwise a
    // test that stops at a failed ASSERT in its English round would leave English to the tests
    // after it.
    void TearDown() override {
        ConfigLanguageSetting::instance()->setCurLanguage(1); // the start-up's Chinese
        PopupFixture::TearDown();
    }

    // A popup of the type with counting call-backs, shown on the scene and opened.
    P042* open(kPopupType type, const char* text = "Hello") {
        // Null comes back both when creation fails and when show() refuses the parent, for example
        // because another popup is still on it. Callers therefore assert on the result before
        // using it.
        P042* popup = P042::create();
        if (!popup) return nullptr;
        popup->setPopupType(type);
        popup->setText(text);
        popup->setOnYesClick([this](eng::Node*, XKTouchEvent* e) {
            ++m_positive;
            m_lastEvent = e;
        });
        popup->setOnNoClick([this](eng::Node*, XKTouchEvent* e) {
            ++m_negative;
            m_lastEvent = e;
        });
        if (!popup->show(scene(), 999)) return nullptr;
        stepSeconds(0.4f); // the type 3 show takes 0.3 s
        return popup;
    }
    eng::Node* node(P042* popup, const char* name) { return popup->getLayout()->getSubNode(name); }

    int m_positive = 0;
    int m_negative = 0;
    // The address 1 is a marker that is only compared, never dereferenced. It differs from null,
    // so a null found later proves that a call-back ran and was handed no event.
    XKTouchEvent* m_lastEvent = reinterpret_cast<XKTouchEvent*>(1);
};

TEST_F(MessagePopup, ShowsTheMessageOfItsKeyInTheCurrentLanguageAndClosesOnYes) {
    for (int language : {0, 1}) { // English, Chinese
        SCOPED_TRACE("language " + std::to_string(language));
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        // The row is fetched after the language switch because its text has to be the one for the
        // current language.
        const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::getRow("pemmy:back");
        ASSERT_NE(row, nullptr);
        // Compares two truths: the English phrase must be present in round 0 and absent in round
        // 1, so a table that ignored the language would fail one of the rounds.
        EXPECT_EQ(row->text.find("Are you sure") != std::string::npos, language == 0);
        m_positive = 0;
        // Drops the sounds loaded in the previous round, so that the hasSound checks below can't
        // be satisfied by leftovers.
        Common::sound.unloadAll();

        // The reference keeps the popup alive after its dialog has left the scene; the getParent()
        // check at the end of the round needs that.
        eng::RefPtr<P042> popup(open(kPopupTypeYesNo, row->text.c_str()));
        ASSERT_TRUE(popup);
        eng::Label* label = popup->getLayout()->getSubLabel("textImage");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), row->text);
        EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
        EXPECT_TRUE(hasSound("Common:popup"));
        ZPModalDialogEx* dialog = popup->getDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getParent(), scene());
        EXPECT_EQ(dialog->getTag(), P042::kDialogTag);
        EXPECT_EQ(dialog->getLocalZOrder(), 999);
        EXPECT_TRUE(dialog->isShown());
        EXPECT_TRUE(node(popup.get(), "yes")->isVisible());
        EXPECT_TRUE(node(popup.get(), "no")->isVisible());
        EXPECT_FALSE(node(popup.get(), "ok")->isVisible());

        tapNode(node(popup.get(), "yes"));
        EXPECT_EQ(m_positive, 1);
        EXPECT_NE(m_lastEvent, nullptr) << "a tap hands its touch event on";
        EXPECT_EQ(m_negative, 0);
        EXPECT_TRUE(hasSound("Common:close"));
        stepSeconds(0.75f);
        EXPECT_EQ(scene()->getChildByTag(P042::kDialogTag), nullptr) << "gone 0.7 s after the close";
        EXPECT_EQ(popup->getParent(), nullptr);
    }
}

TEST_F(MessagePopup, TheBackKeyAnswersNoOnAQuestionAndIsIgnoredByANotice) {
    // The dialog's back key runs invokeOrClose (its toolbar's own timing is the toolbar's matter).
    P042* question = open(kPopupTypeYesNo);
    ASSERT_NE(question, nullptr);
    ASSERT_NE(question->getDialog()->getBackKeyToolbar(), nullptr) << "the back key is on";
    question->getDialog()->invokeOrClose();
    step(2);
    EXPECT_EQ(m_negative, 1);
    EXPECT_EQ(m_lastEvent, nullptr) << "the back key clicks without a touch event";
    // Waits out the 0.7 s close. Until then the scene counts as occupied and the open() below
    // would return null.
    stepSeconds(0.8f);
    ASSERT_EQ(scene()->getChildByTag(P042::kDialogTag), nullptr);

    m_negative = 0;
    P042* notice = open(kPopupTypeOk);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(node(notice, "yes")->isVisible());
    EXPECT_FALSE(node(notice, "no")->isVisible());
    EXPECT_TRUE(node(notice, "ok")->isVisible());
    notice->getDialog()->invokeOrClose();
    stepSeconds(0.8f);
    EXPECT_NE(scene()->getChildByTag(P042::kDialogTag), nullptr) << "a notice ignores the back key";
    EXPECT_EQ(m_negative + m_positive, 0);

    // Replaces the call-back that open() set through setOnYesClick, as both setters fill the same
    // slot. Adding 10 shows which one ran: 10 means only the new one, 1 only the old one, 11 both.
    notice->setOnOKClick([this](eng::Node*, XKTouchEvent*) { m_positive += 10; });
    tapNode(node(notice, "ok"));
    EXPECT_EQ(m_positive, 10);
    stepSeconds(0.75f);
    EXPECT_EQ(scene()->getChildByTag(P042::kDialogTag), nullptr);
}

TEST_F(MessagePopup, OnePopupPerParentAlsoWhileTheFirstCloses) {
    P042* first = open(kPopupTypeYesNo);
    ASSERT_NE(first, nullptr);
    // Held by a reference because no parent takes it while show() refuses, yet it must last
    // through the steps until it is accepted.
    eng::RefPtr<P042> second(P042::create());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->show(scene(), 999));

    tapNode(node(first, "no"));
    EXPECT_EQ(m_negative, 1);
    // 0.5 s after the tap is still inside the 0.7 s close; the further 0.3 s below makes 0.8 s,
    // which is past it.
    stepSeconds(0.5f);
    EXPECT_FALSE(second->show(scene(), 999)) << "the first is still closing";
    stepSeconds(0.3f);
    EXPECT_TRUE(second->show(scene(), 999));
    EXPECT_FALSE(second->show(scene(), 999));
}

TEST_F(MessagePopup, YesAndOkShareOneCallbackAndTheTypeAppliesOnEntry) {
    P042* popup = P042::create();
    ASSERT_NE(popup, nullptr);
    int yes = 0, ok = 0;
    // Set first and then overwritten by the OK call-back, so a tap on "yes" must leave yes at 0
    // and raise ok to 1.
    popup->setOnYesClick([&](eng::Node*, XKTouchEvent*) { ++yes; });
    popup->setOnOKClick([&](eng::Node*, XKTouchEvent*) { ++ok; });
    // No type was set before this call, so the checks below also pin yes/no as the default.
    ASSERT_TRUE(popup->show(scene(), 10000));
    popup->setPopupType(kPopupTypeOk); // after show: the screen keeps the yes/no buttons
    stepSeconds(0.4f);
    EXPECT_TRUE(popup->getLayout()->getSubNode("yes")->isVisible());
    EXPECT_FALSE(popup->getLayout()->getSubNode("ok")->isVisible());
    tapNode(popup->getLayout()->getSubNode("yes"));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(ok, 1);

    // An empty call-back still closes.
    stepSeconds(0.8f);
    P042* silent = P042::create();
    ASSERT_NE(silent, nullptr);
    ASSERT_TRUE(silent->show(scene(), 999));
    stepSeconds(0.4f);
    tapNode(silent->getLayout()->getSubNode("no"));
    stepSeconds(0.75f);
    EXPECT_EQ(scene()->getChildByTag(P042::kDialogTag), nullptr);
}

TEST_F(MessagePopup, LongTextsWrapAt400UnitsBetweenWordsOnly) {
    // Never shown: the label exists from create() on and lays out its lines as soon as the text is
    // set.
    eng::RefPtr<P042> popup(P042::create());
    ASSERT_TRUE(popup);
    eng::Label* label = popup->getLayout()->getSubLabel("textImage");
    ASSERT_NE(label, nullptr);
    popup->setText("Collect more loving hearts to unlock this card and many more cards for your friends.");
    EXPECT_GT(label->getLineCount(), 1);
    // One unit of slack is allowed over the limit.
    EXPECT_LE(label->getContentSize().width, P042::kMaxLineWidth + 1);
    popup->setText(std::string(60, 'W').c_str()); // one word: never broken
    EXPECT_EQ(label->getLineCount(), 1);
    popup->setText(nullptr);
    EXPECT_EQ(label->getString(), "");
}

TEST_F(MessagePopup, TheTextStandsOutFromItsPanel) {
    if (!hasGL()) GTEST_SKIP() << "no GL";
    // WCAG's relative luminance and contrast ratio; 4.5 is the least for text to be read easily.
    auto luminance = [](const eng::Rgba8& c) {
        // Turns a 0 to 255 channel into linear light. 10 gives 0.0392 and takes the division,
        // about 0.0030; 11 gives 0.0431 and takes the power branch.
        auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    for (int language : {0, 1}) { // English, Chinese
        SCOPED_TRACE("language " + std::to_string(language));
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::getRow("pemmy:unlock");
        ASSERT_NE(row, nullptr);
        eng::RefPtr<P042> popup(open(kPopupTypeYesNo, row->text.c_str()));
        ASSERT_TRUE(popup);
        // The scene must be drawn before the frame is taken, since the contrast is measured on
        // real pixels.
        drawScene();
        const DrawnFrame frame;
        eng::Label* label = popup->getLayout()->getSubLabel("textImage");
        const eng::Vec2 low = label->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Size size = label->getContentSize();
        const eng::Vec2 high = label->convertToWorldSpace(eng::Vec2(size.width, size.height));
        // Guards the scan below: an empty label would leave almost no pixels to compare.
        ASSERT_GT(high.x - low.x, 100);
        // The panel right below the text, above the buttons.
        const double panel = luminance(frame.at(popup->getLayout()->convertToWorldSpace(eng::Vec2(300, 150))));
        // 1 is the lowest possible ratio. The maximum is kept because the label's box also holds
        // bare panel and blended letter edges, so one clear pixel is enough to pass.
        double best = 1;
        for (int y = int(low.y); y <= int(high.y); ++y)
            for (int x = int(low.x); x <= int(high.x); ++x) {
                const double l = luminance(frame.at(x, y));
                // The lighter value goes on top, so light text on dark works as well as the
                // reverse. A panel of 0.8 and a letter of 0.1 give 0.85 / 0.15, about 5.7.
                best = std::max(best, (std::max(l, panel) + 0.05) / (std::min(l, panel) + 0.05));
            }
        EXPECT_GE(best, 4.5);
        // Closes this round's popup, or the next language's open() would be refused by the same
        // scene.
        tapNode(node(popup.get(), "no"));
        stepSeconds(0.75f);
    }
}

TEST_F(MessagePopup, BadLayoutsAreLoggedNotFatal) {
    // Unreadable: no popup (a modal screen without buttons could never be left).
    overrideAssets({{"game/json/p042_popup.json", "{ not json"}});
    EXPECT_EQ(P042::create(), nullptr);

    // Only an "ok" button: the rest is skipped, the popup still works.
    overrideAssets({{"game/json/p042_popup.json", layoutWith(buttonNode("ok", "game/p042_popup/ok.png", 300, 80))}});
    P042* popup = P042::create();
    ASSERT_NE(popup, nullptr);
    // With no label in the layout this call has nothing to write to and must simply do nothing.
    popup->setText("no label to show this");
    // Has to come before show(), because the type is applied on entry.
    popup->setPopupType(kPopupTypeOk);
    int ok = 0;
    popup->setOnOKClick([&](eng::Node*, XKTouchEvent*) { ++ok; });
    ASSERT_TRUE(popup->show(scene(), 999));
    stepSeconds(0.4f);
    tapNode(popup->getLayout()->getSubNode("ok"));
    EXPECT_EQ(ok, 1);
    stepSeconds(0.75f);
    EXPECT_EQ(scene()->getChildByTag(P042::kDialogTag), nullptr);

    // Without a parent show() must report failure; the layout with only an "ok" button is still in
    // force here.
    EXPECT_FALSE(P042::create()->show(nullptr, 1));
}

} // namespace
