// Command-line options of the desktop host.
//   --assets DIR        asset pack folder (default: the built demo pack)
//   --data DIR          writable folder: settings store, outbox, album (default: the engine's
//                       writable folder, pemmy-house in $XDG_DATA_HOME or else ~/.local/share)
//   --headless          no window: EGL surfaceless, virtual clock stepped by exactly 1/60 s
//   --frames N          stop after N frames (0: run until the window closes)
//   --screenshot PATH   write a PNG at the end; a PATH with a printf number ("shot%04d.png")
//                       writes one every --every frames (default 60)
//   --every N           interval of numbered screenshots, in frames
//   --input FILE        script of touches and keys by frame number (see InputScript.h)
//   --shots DIR         folder for the input script's named shots (made when missing); without it
//                       the script's shot lines write nothing
//   --size WxH          window size in pixels (default 1363x768)
//   --help              prints the usage and exits
// Relative paths are relative to the working folder.
#pragma once

#include <string>

namespace eng {
namespace host {

struct HostOptions {
    std::string assets;
    std::string data; // the default data folder when not given
    bool help = false;
    bool headless = false;
    int frames = 0;
    std::string screenshot;
    int every = 60;
    std::string input;
    std::string shots;
    int width = 1363;
    int height = 768;
};

// Parses argv; false with a message in `error` on a bad option.
bool parseHostOptions(int argc, const char* const argv[], HostOptions& out, std::string& error);

// The engine's default writable folder: "<$XDG_DATA_HOME or ~/.local/share>/pemmy-house/".
std::string defaultDataFolder();

// The options' usage text, one line per option.
std::string hostUsage(const std::string& program);

} // namespace host
} // namespace eng
