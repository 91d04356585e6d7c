// The text forms of points, sizes and rectangles used in property lists and layouts:
//   point "{12,-4.5}", size "{w,h}", rectangle "{{x,y},{w,h}}".
// Parsing tolerates white space around numbers and braces. Any other deviation (a missing brace,
// a wrong count of numbers, trailing text, a non-number) gives the zero value; nothing is thrown.
#pragma once

#include "engine/base/Math.h"

#include <string>

namespace eng {

Vec2 pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

// The shortest text that reads back as the same float, e.g. "{12,-4.5}".
std::string stringFromPoint(const Vec2& p);
std::string stringFromSize(const Size& s);
std::string stringFromRect(const Rect& r);

} // namespace eng
