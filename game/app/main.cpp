// The game on the desktop host: the host is the app's activity, GameApplication the game.
#include "game/shell/GameApplication.h"
#include "host/Host.h"

int main(int argc, char** argv) {
    return eng::host::runHost(argc, argv, [] { return std::unique_ptr<eng::Application>(gameAppInit()); });
}
