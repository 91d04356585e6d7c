// Reader of XML property lists into variant values.
//
// Elements map to values: dict -> ValueMap, array -> ValueVector, string -> string, integer ->
// int (a number outside the int range becomes a double), real -> double, true/false -> bool,
// date -> its text, data -> its base64 text with the white space removed. Unknown elements
// inside a container are skipped with a log line. Malformed input gives a null value and a log
// line; nothing is thrown.
#pragma once

#include "engine/base/Value.h"

#include <cstddef>
#include <string>

namespace eng {

class PropertyList {
  public:
    // The root object of a file found through the search paths; null when missing or malformed.
    static Value readFile(const std::string& name);
    static Value readBuffer(const char* data, size_t size);
    static Value readString(const std::string& text) { return readBuffer(text.data(), text.size()); }

    // The root as a dictionary or an array; empty when the file is missing, malformed or its root
    // is of the other kind.
    static ValueMap readMapFromFile(const std::string& name);
    static ValueVector readArrayFromFile(const std::string& name);
};

} // namespace eng
