// The desktop host running the built-in demo.
#include "host/DemoApplication.h"
#include "host/Host.h"

int main(int argc, char** argv) {
    return eng::host::runHost(argc, argv, [] { return std::make_unique<eng::host::DemoApplication>(); });
}
