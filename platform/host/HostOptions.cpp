/*
 * Turns the command line into a HostOptions and builds the help text that describes it. The parser
 * walks argv once, writing straight into the caller's struct, so on failure the options read
 * before the bad one are already stored there. Number arguments go through one strict reader.
 * Defaults that depend on other code are filled in after the walk, and the help text asks the same
 * function for the data folder, so both show one path.
 */
#include "host/HostOptions.h"

#include "engine/io/FileUtils.h"

#include <cstdlib>
#include <cstring>

namespace eng {
namespace host {

namespace {
// The whole string must be a decimal number from 0 to 100000000: "12a" stops at the 'a' and fails.
// strtol saturates when a number is too long, which lands above the cap, so overflow fails too.
// The cap also keeps the cast to int lossless. `out` is untouched on failure.
bool toInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end != '\0' || v < 0 || v > 100000000) return false;
    out = static_cast<int>(v);
    return true;
}
} // namespace

bool parseHostOptions(int argc, const char* const argv[], HostOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and advances the loop's own `i`, so the
        // loop doesn't read that value as an option again.
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) {
                error = "missing value after " + a;
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--assets") {
            if (!value(v)) return false;
            out.assets = v;
        } else if (a == "--data") {
            if (!value(v)) return false;
            out.data = v;
        } else if (a == "--frames" || a == "--every") {
            if (!value(v)) return false;
            int n = 0;
            if (!toInt(v, n)) {
                error = "bad number for " + a + ": " + v;
                return false;
            }
            (a == "--frames" ? out.frames : out.every) = n;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            out.screenshot = v;
        } else if (a == "--input") {
            if (!value(v)) return false;
            out.input = v;
        } else if (a == "--shots") {
            if (!value(v)) return false;
            out.shots = v;
        } else if (a == "--size") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            const char* x = std::strchr(v, 'x');
            // Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails
            // because the second number then ends at an 'x'. Both sides must be at least 16, and
            // nothing is stored until both are good.
            if (!x || !toInt(std::string(v, x).c_str(), w) || !toInt(x + 1, h) || w < 16 || h < 16) {
                error = std::string("bad size: ") + v;
                return false;
            }
            out.width = w;
            out.height = h;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // toInt accepts 0, so `--every 0` becomes 1 here; the interval is at least 1 on success.
    if (out.every < 1) out.every = 1;
    if (out.data.empty()) out.data = defaultDataFolder();
    return true;
}

std::string defaultDataFolder() { return FileUtils::defaultWritablePath(); }

// The 60 and 1363x768 in the text are plain literals; change them together with the initial values
// in HostOptions.
std::string hostUsage(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --assets DIR        asset pack folder (default: the built demo pack)\n"
           "  --data DIR          writable folder: settings, outbox, album (default: " +
           defaultDataFolder() +
           ")\n"
           "  --headless          no window; virtual clock, exactly 1/60 s per frame\n"
           "  --frames N          stop after N frames (default: run until closed or stopped)\n"
           "  --screenshot PATH   a PNG at the end; a PATH with a printf number (shot%04d.png)\n"
           "                      writes one every --every frames, numbered by frame\n"
           "  --every N           interval of numbered screenshots, in frames (default 60)\n"
           "  --input FILE        script of touches and keys by frame number, one line each:\n"
           "                        <frame> tap X Y | drag X1 Y1 X2 Y2 [FRAMES] | down|move|up ID X Y\n"
           "                        <frame> key back|menu\n"
           "                        <frame> background | foreground   the app goes away and comes back\n"
           "                          (fingers that are down are cancelled; input is dropped until it is back)\n"
           "                        <frame> shot NAME   with --shots, the drawn frame as DIR/NN-NAME.png\n"
           "                      X Y in design units (1363x768, origin bottom-left); '#' comments\n"
           "  --shots DIR         folder for the script's shot lines (made when missing)\n"
           "  --size WxH          window size in pixels (default 1363x768)\n"
           "  --help              this text\n";
}

} // namespace host
} // namespace eng
