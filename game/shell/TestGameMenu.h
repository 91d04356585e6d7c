// TestGameMenu: the developer menu. It lists every scene by name and jumps straight to it, and it
// adds hearts. It is reached only while the build flag DEBUG_APP is on (off in the shipped build):
// the title screen's for-parents button then opens it instead of the for-parents dialog.
//
// The menu is a layer of engine text menu items, the content of a modal dialog over the running
// scene (shown with the spring animation, removed when closed). With w, h the window size,
// left = w / 2 - 375 and top = h / 2 + 180:
//   "Test Menu"            (w / 2, top + 100), system font, size 28
//   scene n = 1 .. 22      (left + 250 * ((n - 1) % 4), top - 60 * ((n - 1) / 4)), text: its scene name
//   "Back"                 (w / 2, y of scene 22 - 100): closes the dialog
//   "AddHeart10"           (left + 250, y of "Back" + 50): ten hearts more (at most 99); the menu stays
// Choosing a scene without a registration does nothing; otherwise the guest of the game is set
// (the kitchen and the attic draw one of theirs, every other scene none) and the scene is entered
// with Loading::gotoScene(n, null). The dialog stays and goes with the scene the change replaces.
// Engine thread only.
#pragma once

#include "framework/core/XKLayer.h"
#include "game/shell/GameNumber.h"

#include "engine/base/CreateAutoreleased.h"

namespace eng {
class RefCounted;
}

// The developer build flag, read at run time: false in the shipped build (a build configured with
// -DPEMMY_DEBUG_APP=ON starts with it on; tests switch it).
extern bool DEBUG_APP;

class TestGameMenu : public XKLayer {
  public:
    static constexpr int kSceneCount = 22;
    static constexpr int kColumns = 4;
    static constexpr float kColumnWidth = 250;
    static constexpr float kRowHeight = 60;
    static constexpr int kHeartsAdded = 10;
    static constexpr const char* kTitle = "Test Menu";

    // Builds a menu and its dialog on the running scene and shows it; nothing without a running scene.
    static void show();
    static TestGameMenu* create();

    ~TestGameMenu() override = default;
    bool init() override;

    void onMenuItemClick(eng::RefCounted* sender, GameNumber number);
    void onMenuItemBackClick(eng::RefCounted* sender);
    void onAddHeartClick(eng::RefCounted* sender);

  private:
    template <class T, class Init> friend T* eng::createAutoreleased(Init&& init);
    TestGameMenu() = default;
};
