// The demo pack holds every file the game asks for by name: each path from the pack's root that the
// game's and the framework's sources spell out (a printf-formatted one matches at least one file),
// and every file those name in turn: a layout's pictures, skeletons and nested layouts, a
// skeleton's atlas and the atlas's pages, a particle system's texture. (The sound table's files
// have their own test, SoundAssetsTest.cpp.) A file that is missing only logs a line at run time,
// and the child sees a hole where the art should be.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pack's top folders that the game names files under; any other first part of a path is a
// folder the code joins it to (a room's picture folder, a skeleton's name).
const std::set<std::string> kRoots = {"base", "button", "fonts", "game", "infoDialog", "particles", "pen", "sound"};
const std::regex kFileName(R"(^[A-Za-z0-9_./%-]+\.(png|jpg|json|atlas|plist|tmx|fnt|ttf|ttc|obj|mp3|ogg|wav)$)");

const std::regex kSkeletonBase(R"(^game/skeleton/[A-Za-z0-9_./%-]*[A-Za-z0-9_%]$)");

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source without its comments, which name files in words ("itemNN.png").
std::string withoutComments(const std::string& source) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (inString) {
            if (c == '\\' && i + 1 < source.size())
                out += source[i++];
            else if (c == '"' || c == '\n')
                inString = false;
        } else if (c == '"') {
            inString = i == 0 || source[i - 1] != '\'';
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
            continue;
        }
        out += source[i];
    }
    return out;
}

// Every string literal of a text (escapes are not expected in file names).
std::vector<std::string> literals(const std::string& source) {
    static const std::regex literal(R"re("([^"\\\n]*)")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), literal); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

class Pack {
  public:
    explicit Pack(const std::string& root) : m_root(root) {
        for (auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) m_files.push_back(fs::relative(e.path(), root).generic_string());
    }
    // Under the root or under the Chinese folder searched first.
    bool has(const std::string& name) const {
        return fs::is_regular_file(m_root + "/" + name) || fs::is_regular_file(m_root + "/zh-cn/" + name);
    }
    // The files a name with printf conversions matches.
    std::vector<std::string> matching(const std::string& format) const {
        static const std::regex conversion(R"(%[0-9.]*[ds])");
        std::string pattern;
        std::sregex_token_iterator parts(format.begin(), format.end(), conversion, {-1, 0});
        for (; parts != std::sregex_token_iterator(); ++parts) {
            const std::string part = *parts;
            if (std::regex_match(part, conversion))
                pattern += part.back() == 's' ? "[^/]*" : "[0-9]+";
            else
                for (char c : part)
                    pattern += std::string(std::strchr(".+*?^$()[]{}|\\", c) ? "\\" : "") + c;
        }
        const std::regex re(pattern);
        std::vector<std::string> out;
        for (const std::string& f : m_files)
            if (std::regex_match(f.rfind("zh-cn/", 0) == 0 ? f.substr(6) : f, re)) out.push_back(f);
        return out;
    }
    const std::vector<std::string>& files() const { return m_files; }
    std::string text(const std::string& name) const {
        return readText(fs::is_regular_file(m_root + "/zh-cn/" + name) ? m_root + "/zh-cn/" + name
                                                                       : m_root + "/" + name);
    }

  private:
    std::string m_root;
    std::vector<std::string> m_files;
};

std::string folderOf(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// Checks `name`, named by `by`, and then what it names; each file once. Missing files go to `missing`.
class Walk {
  public:
    explicit Walk(const Pack& pack) : m_pack(pack) {}

    void visit(const std::string& name, const std::string& by) {
        if (!m_seen.insert(name).second) return;
        if (name.find('%') != std::string::npos) {
            const std::vector<std::string> files = m_pack.matching(name);
            if (files.empty()) missing.push_back(name + " (named by " + by + ")");
            for (const std::string& f : files)
                visit(f, name);
            return;
        }
        if (!m_pack.has(name)) {
            missing.push_back(name + " (named by " + by + ")");
            return;
        }
        const std::string ext = fs::path(name).extension().string();
        if (ext == ".json") {
            const std::string text = m_pack.text(name);
            if (text.find("\"bones\"") != std::string::npos)
                visitSkeleton(name);
            else
                visitLayout(name, text);
        } else if (ext == ".plist" && name.rfind("particles/", 0) == 0) {
            visitParticles(name);
        }
    }

    std::vector<std::string> missing;

  private:
    // A layout's file references: from the pack's root, or (the older editor's sheets and pictures)
    // from the layout's own folder.
    void visitLayout(const std::string& name, const std::string& text) {
        for (const std::string& value : literals(text)) {
            if (!std::regex_match(value, kFileName)) continue;
            const std::string local = folderOf(name) + value;
            visit(m_pack.has(value) || !m_pack.has(local) ? value : local, name);
        }
    }
    void visitSkeleton(const std::string& name) {
        const std::string atlas = name.substr(0, name.size() - 5) + ".atlas";
        if (!m_pack.has(atlas)) {
            missing.push_back(atlas + " (the atlas of " + name + ")");
            return;
        }
        // A page line is a picture's name alone on its line.
        std::istringstream lines(m_pack.text(atlas));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (std::regex_match(line, std::regex(R"([^:\s]+\.(png|jpg))"))) visit(folderOf(atlas) + line, atlas);
        }
    }
    void visitParticles(const std::string& name) {
        static const std::regex texture(R"(<key>textureFileName</key>\s*<string>([^<]*)</string>)");
        const std::string text = m_pack.text(name);
        std::smatch m;
        if (!std::regex_search(text, m, texture) || m[1].str().empty()) return;
        if (text.find("<key>textureImageData</key>") != std::string::npos) return; // the picture is inside
        const std::string local = folderOf(name) + m[1].str();
        visit(m_pack.has(local) || !m_pack.has(m[1].str()) ? local : m[1].str(), name);
    }

    const Pack& m_pack;
    std::set<std::string> m_seen;
};

// Paths from the pack's root spelled out in the sources under `folder`, with the file naming each.
std::vector<std::pair<std::string, std::string>> namedIn(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> names;
    for (auto& e : fs::recursive_directory_iterator(testenv::sourceDir() + "/" + folder)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string source = fs::relative(e.path(), testenv::sourceDir()).generic_string();
        for (const std::string& literal : literals(withoutComments(readText(e.path())))) {
            // A sound row lists its files joined by ':'.
            std::istringstream parts(literal);
            for (std::string part; std::getline(parts, part, ':');) {
                if (!kRoots.count(part.substr(0, part.find('/')))) continue;
                if (std::regex_match(part, kFileName)) names.emplace_back(part, source);
                // A skeleton is named without its ".json" and ".atlas".
                else if (std::regex_match(part, kSkeletonBase))
                    names.emplace_back(part + ".json", source);
            }
        }
    }
    return names;
}

// The pack's own test fixtures name missing files on purpose.
bool isFixture(const std::string& name) {
    return name.rfind("test/", 0) == 0 || name.find("/test/") != std::string::npos ||
           name.find("/fixture/") != std::string::npos;
}

// What the sources name, then every layout, skeleton and particle system of the pack, however the
// code builds their names.
std::vector<std::string> missingFrom(const std::string& pack, const std::vector<std::string>& folders) {
    Pack files(pack);
    Walk walk(files);
    for (const std::string& folder : folders)
        for (auto& [name, source] : namedIn(folder))
            walk.visit(name, source);
    for (const std::string& f : files.files()) {
        const std::string ext = fs::path(f).extension().string();
        if (!isFixture(f) && (ext == ".json" || (ext == ".plist" && f.rfind("particles/", 0) == 0)))
            walk.visit(f, "the pack");
    }
    return walk.missing;
}

std::string lines(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += "\n  " + n;
    return out;
}

} // namespace

TEST(DemoPack, HoldsEveryFileTheGameNames) {
    const std::vector<std::string> missing = missingFrom(testenv::demoAssets(), {"game", "framework"});
    EXPECT_TRUE(missing.empty()) << "the demo pack lacks:" << lines(missing);
}

// The walk notices a file that is not there, at each level: one named by the sources, one named by
// a layout, a skeleton's atlas page and a particle system's texture.
TEST(DemoPack, TheCheckFindsAFileThatIsNotThere) {
    const std::string pack = testenv::makeTempFolder("demo_pack_");
    auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(pack + "/" + name).parent_path());
        std::ofstream(pack + "/" + name) << text;
    };
    write("game/json/room.json",
          R"({"FileData": {"Path": "game/room/here.png"}, "Other": {"Path": "game/room/gone.png"},
                                     "JsonFile": "game/skeleton/guest.json"})");
    write("game/room/here.png", "x");
    write("game/skeleton/guest.json", R"({"bones": []})");
    write("game/skeleton/guest.atlas", "\nguest.png\nsize: 4,4\nguest2.png\n");
    write("game/skeleton/guest.png", "x");
    write("particles/sparks.plist", "<dict><key>textureFileName</key>\n<string>spark.png</string></dict>");
    write("particles/fine01.plist", "<dict></dict>");

    Pack files(pack);
    Walk walk(files);
    for (const char* name : {"game/json/room.json", "particles/sparks.plist", "particles/fine%02d.plist",
                             "particles/absent.plist", "particles/none%02d.plist"})
        walk.visit(name, "the test");
    std::sort(walk.missing.begin(), walk.missing.end());
    EXPECT_EQ(lines(walk.missing),
              lines({"game/room/gone.png (named by game/json/room.json)",
                     "game/skeleton/guest2.png (named by game/skeleton/guest.atlas)",
                     "particles/absent.plist (named by the test)", "particles/none%02d.plist (named by the test)",
                     "particles/spark.png (named by particles/sparks.plist)"}));
}
