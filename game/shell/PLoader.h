// PLoader: one scene's registration with the scene registry, and the registry itself.
//
// Every scene class's source file holds exactly one PLoader with static storage; constructing it
// is the registration:
//     static PLoader s_loader(kP001Lobby, &P001::createSceneNode, &P001::asyncLoadSceneResource);
// (a createSceneNode that answers its own class is passed as a lambda without captures:
// `[](void* arg) -> eng::Node* { return P001::createSceneNode(arg); }`).
// Registrations run during static initialisation, before the launch handler, in whatever order
// the files' initialisers run: the map is made by the first registration, and the first
// registration of a number wins. The map points at those static objects, owns nothing and lives
// until the process ends. Look-ups run on the engine thread, after static initialisation.
#pragma once

#include "game/shell/GameNumber.h"

#include <map>

namespace eng {
class Node;
}

class PLoader {
  public:
    // Makes the scene's layer (not an engine scene) with the untyped scene argument.
    using CreateSceneSelector = eng::Node* (*)(void* sceneArg);
    // Queues the scene's files with the preloader and returns at once.
    using AsyncLoadSceneSelector = void (*)();

    PLoader(GameNumber number, CreateSceneSelector create, AsyncLoadSceneSelector asyncLoad);
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    GameNumber getGameNumber() const { return m_gameNumber; }
    CreateSceneSelector getCreateSceneSelector() const { return m_createScene; }
    AsyncLoadSceneSelector getAsyncLoadSceneSelector() const { return m_asyncLoadScene; }

    // The registration of the number; null when it has none (also before any registration).
    static PLoader* getLoader(int number);

    // Null until the first registration (constant-initialised, so safe during static initialisation).
    static std::map<int, PLoader*>* s_loaderMap;

  private:
    GameNumber m_gameNumber;
    CreateSceneSelector m_createScene;
    AsyncLoadSceneSelector m_asyncLoadScene;
};
