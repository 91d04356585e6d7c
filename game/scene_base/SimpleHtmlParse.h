// SimpleHtmlParse: a text with coloured passages shown in one text label.
//
// The markup: '<color=RRGGBB>passage</color>' (six hexadecimal digits). Text outside any colour
// tag is white. Tags do not nest: an opening tag inside a passage is part of the passage. A tag of
// another name loses its "<" (and "/") and the rest of it is read as text.
#pragma once

#include "engine/base/Math.h"

#include <string>
#include <vector>

namespace eng {
class Label;
}

// One run of text in one colour.
struct FormatString {
    eng::Rgb8 color;
    std::string text;
};

class SimpleHtmlParse {
  public:
    SimpleHtmlParse() = delete;

    // Red from bits 16-23, green from bits 8-15, blue from bits 0-7; higher bits are ignored.
    static eng::Rgb8 int2ccc3(unsigned long value);
    // The runs of the text, in text order; an empty text gives none.
    static std::vector<FormatString> parseString(const std::string& text);
    // Sets the label's text without the markup and gives each letter the colour of its run.
    static void formatLabelWithColor(eng::Label* label, const std::string& text);
};
