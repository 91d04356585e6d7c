// The demo asset pack has a sound for every file the sound table names: one tone each, at its
// own pitch, short, or as long as its row's timed window.
#include "ShellFixture.h"

#include "game/shell/tables/SoundTemplate.h"

#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {
struct Tone {
    double seconds = 0, hz = 0;
};

std::map<std::string, Tone> manifestTones() {
    std::map<std::string, Tone> tones;
    std::ifstream in(testenv::sourceDir() + "/assets/demo/manifest.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, path;
        Tone t;
        if (words >> kind >> path >> t.seconds >> t.hz && kind == "tone") tones[path] = t;
    }
    return tones;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 44; // more than a WAV header
}
} // namespace

class SoundAssets : public ShellFixture {};

TEST_F(SoundAssets, EveryFileOfTheSoundTableHasItsOwnTone) {
    const std::map<std::string, Tone> tones = manifestTones();
    ASSERT_FALSE(tones.empty());
    ConfigDataTemplate<SoundTemplate>::hasKey("");

    std::map<std::string, float> longestWindow; // file -> longest row duration naming it
    for (auto& [key, row] : ConfigDataTemplate<SoundTemplate>::mapdata) {
        std::string rest = row->files;
        for (size_t at; !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1)) {
            at = rest.find(':');
            const std::string file = rest.substr(0, at);
            longestWindow[file] = std::max(longestWindow[file], row->duration);
        }
    }
    EXPECT_EQ(longestWindow.size(), 262u);

    std::set<double> pitches;
    for (auto& [file, window] : longestWindow) {
        auto it = tones.find(file);
        ASSERT_NE(it, tones.end()) << "no tone for " << file;
        if (window > 0)
            EXPECT_FLOAT_EQ(static_cast<float>(it->second.seconds), window) << file;
        else
            EXPECT_TRUE(it->second.seconds >= 0.2 && it->second.seconds <= 0.5) << file;
        EXPECT_TRUE(pitches.insert(it->second.hz).second) << "pitch used twice: " << file;
        EXPECT_TRUE(exists(testenv::demoAssets() + "/" + file)) << "not in the demo pack: " << file;
    }
}
