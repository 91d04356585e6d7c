#include "game/scene_base/SimpleHtmlParse.h"
#include "game/shell/ShellLog.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include <cstdlib>

namespace {
const char* const kColorName = "color";
const char* const kClosingTag = "</color>";
constexpr size_t kClosingTagLength = 8;
const eng::Rgb8 kWhite(255, 255, 255);

void addRun(std::vector<FormatString>& runs, const eng::Rgb8& color, std::string text) {
    runs.push_back(FormatString{color, std::move(text)});
}

// Code points of UTF-8 text, counted by their lead bytes (the label makes one letter of each).
size_t codePointCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

eng::Rgb8 SimpleHtmlParse::int2ccc3(unsigned long value) {
    return eng::Rgb8(static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                     static_cast<uint8_t>(value & 0xFF));
}

std::vector<FormatString> SimpleHtmlParse::parseString(const std::string& text) {
    std::vector<FormatString> runs;
    size_t p = 0;
    while (p < text.size()) {
        const size_t open = text.find('<', p);
        if (open == std::string::npos) {
            addRun(runs, kWhite, text.substr(p));
            break;
        }
        if (open > p) addRun(runs, kWhite, text.substr(p, open - p));
        p = open;

        const bool closing = open + 1 < text.size() && text[open + 1] == '/';
        const size_t name = open + (closing ? 2 : 1);
        // Not a colour tag, or a closing tag no opening tag took: drop "<" (and "/"), keep the rest.
        if (closing || text.compare(name, 5, kColorName) != 0) {
            p = name;
            continue;
        }

        const size_t equals = text.find('=', name);
        const size_t end = equals == std::string::npos ? std::string::npos : text.find('>', equals + 1);
        if (end == std::string::npos) {
            // An opening tag that never ends: the rest is plain text.
            addRun(runs, kWhite, text.substr(open));
            break;
        }
        const std::string value = text.substr(equals + 1, end - equals - 1);
        const eng::Rgb8 color = int2ccc3(std::strtoul(value.c_str(), nullptr, 16));

        const size_t passage = end + 1;
        const size_t close = text.find(kClosingTag, passage);
        if (close == std::string::npos) {
            addRun(runs, color, text.substr(passage));
            break;
        }
        addRun(runs, color, text.substr(passage, close - passage));
        p = close + kClosingTagLength;
    }
    return runs;
}

void SimpleHtmlParse::formatLabelWithColor(eng::Label* label, const std::string& text) {
    if (!label) {
        shellLog("formatLabelWithColor", "no label");
        return;
    }
    const std::vector<FormatString> runs = parseString(text);
    std::string plain;
    for (const FormatString& run : runs)
        plain += run.text;

    // The letters of an earlier colouring are children of the label.
    label->removeAllChildren();
    label->setString(plain);

    int index = 0;
    for (const FormatString& run : runs) {
        const size_t letters = codePointCount(run.text);
        for (size_t i = 0; i < letters; ++i, ++index) {
            // Spaces and line breaks have no letter.
            if (eng::Sprite* letter = label->getLetter(index)) letter->setColor(run.color);
        }
    }
}
