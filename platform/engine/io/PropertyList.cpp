/*
 * Parses XML with pugixml and then walks the tree recursively, turning elements into Value
 * objects. convert picks the handling by element name, and the dictionary and array converters
 * call back into it one level deeper for each child. Bad numbers and unknown elements are logged
 * and replaced so the rest survives, while excessive depth returns false through every level and
 * discards the result. The file readers are layers over readBuffer that add the file name to the
 * log and check the kind of root.
 */
#include "engine/io/PropertyList.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

const char* kTag = "engine";
// Deeper nesting than this is refused instead of recursing on: no real property list comes close,
// and a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 200;

// Needed because from_chars does not skip leading white space and the callers require the whole
// text to be consumed. Text of white space alone gives an empty string.
std::string trimmed(const char* s) {
    const char* b = s;
    while (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r')
        ++b;
    const char* e = b + std::strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r'))
        --e;
    return std::string(b, e);
}

Value parseInteger(const char* raw) {
    std::string t = trimmed(raw);
    const char* s = t.c_str();
    if (*s == '+') ++s;
    long long v = 0;
    auto r = std::from_chars(s, t.c_str() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.c_str() + t.size() && s != r.ptr) {
        if (v >= INT_MIN && v <= INT_MAX) return Value(static_cast<int>(v));
        return Value(static_cast<double>(v));
    }
    // Too large even for 64 bits, or not a number at all.
    double d = 0;
    auto rd = std::from_chars(s, t.c_str() + t.size(), d);
    if (rd.ec == std::errc() && rd.ptr == t.c_str() + t.size() && s != rd.ptr) return Value(d);
    logPrint(LogPriority::Warn, kTag, "property list: bad integer \"%s\" read as 0", t.c_str());
    return Value(0);
}

// A bad number still yields a double, 0.0, so the value keeps its type. from_chars ignores the C
// locale, so the decimal point is the same everywhere.
Value parseReal(const char* raw) {
    std::string t = trimmed(raw);
    const char* s = t.c_str();
    if (*s == '+') ++s;
    double d = 0;
    auto r = std::from_chars(s, t.c_str() + t.size(), d);
    if (r.ec == std::errc() && r.ptr == t.c_str() + t.size() && s != r.ptr) return Value(d);
    logPrint(LogPriority::Warn, kTag, "property list: bad real \"%s\" read as 0", t.c_str());
    return Value(0.0);
}

std::string withoutSpace(const char* s) {
    std::string out;
    for (; *s; ++s)
        if (!(*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')) out.push_back(*s);
    return out;
}

// Declared ahead because the container converters and convert call each other.
bool convert(const pugi::xml_node& node, Value& out, int depth);

// Pairs each key element with the next element that is not a key; haveKey tells whether a key is
// waiting. out is assigned only at the end, so a failure in a child leaves it untouched.
bool convertDict(const pugi::xml_node& node, Value& out, int depth) {
    ValueMap map;
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") == 0) {
            // Two keys in a row: the earlier one is dropped and the newer one takes its place.
            if (haveKey) logPrint(LogPriority::Warn, kTag, "property list: key \"%s\" has no value", key.c_str());
            key = child.child_value();
            haveKey = true;
            continue;
        }
        if (!haveKey) {
            logPrint(LogPriority::Warn, kTag, "property list: <%s> without a key skipped", child.name());
            continue;
        }
        Value v;
        if (!convert(child, v, depth + 1)) return false;
        // A repeated key keeps its last value.
        map[key] = std::move(v);
        haveKey = false;
    }
    if (haveKey) logPrint(LogPriority::Warn, kTag, "property list: key \"%s\" has no value", key.c_str());
    out = Value(std::move(map));
    return true;
}

// Keeps document order. An unknown element still takes a slot, as a null value, so the items after
// it keep their index.
bool convertArray(const pugi::xml_node& node, Value& out, int depth) {
    ValueVector vec;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        Value v;
        if (!convert(child, v, depth + 1)) return false;
        vec.push_back(std::move(v));
    }
    out = Value(std::move(vec));
    return true;
}

// False only for a fault that makes the whole document unusable (too deep).
bool convert(const pugi::xml_node& node, Value& out, int depth) {
    // The root is at depth 0 and each child is one deeper, so depth 200 is accepted and 201
    // refused. Scalars count too: 201 nested arrays pass while the innermost is empty, but an item
    // inside it fails.
    if (depth > kMaxDepth) {
        logPrint(LogPriority::Warn, kTag, "property list nested deeper than %d levels", kMaxDepth);
        return false;
    }
    const char* n = node.name();
    if (std::strcmp(n, "dict") == 0) return convertDict(node, out, depth);
    if (std::strcmp(n, "array") == 0) return convertArray(node, out, depth);
    if (std::strcmp(n, "string") == 0 || std::strcmp(n, "date") == 0) {
        // child_value gives an empty string when there is no text, never null, so an empty element
        // becomes an empty string.
        out = Value(std::string(node.child_value()));
    } else if (std::strcmp(n, "integer") == 0) {
        out = parseInteger(node.child_value());
    } else if (std::strcmp(n, "real") == 0) {
        out = parseReal(node.child_value());
    } else if (std::strcmp(n, "true") == 0) {
        out = Value(true);
    } else if (std::strcmp(n, "false") == 0) {
        out = Value(false);
    } else if (std::strcmp(n, "data") == 0) {
        out = Value(withoutSpace(node.child_value()));
    } else {
        // Returns true below, so one unfamiliar element does not cost the whole document.
        logPrint(LogPriority::Warn, kTag, "property list: unknown element <%s> read as null", n);
        out = Value();
    }
    return true;
}

} // namespace

Value PropertyList::readBuffer(const char* data, size_t size) {
    if (!data || size == 0) {
        logPrint(LogPriority::Warn, kTag, "property list: empty input");
        return Value();
    }
    pugi::xml_document doc;
    // No DOCTYPE processing and no entity expansion beyond the five XML ones (pugixml has none).
    // White-space-only text is kept: a <string> or <key> of spaces is a value, not nothing.
    pugi::xml_parse_result res =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!res) {
        logPrint(LogPriority::Warn, kTag, "property list malformed at byte %lld: %s",
                 static_cast<long long>(res.offset), res.description());
        return Value();
    }
    // The plist wrapper is optional: a document whose root is directly a dict or array is read the
    // same way. An empty wrapper leaves root null, which the next check reports.
    pugi::xml_node root = doc.document_element();
    if (root && std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node first;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) {
                first = c;
                break;
            }
        root = first;
    }
    if (!root) {
        logPrint(LogPriority::Warn, kTag, "property list has no root object");
        return Value();
    }
    Value out;
    // Too deep a document gives null as a whole, not the part converted before the limit was met.
    if (!convert(root, out, 0)) return Value();
    return out;
}

Value PropertyList::readFile(const std::string& name) {
    std::string text;
    if (!FileUtils::getInstance()->readFile(name, text)) {
        logPrint(LogPriority::Warn, kTag, "property list not read: %s", name.c_str());
        return Value();
    }
    Value v = readBuffer(text.data(), text.size());
    // readBuffer has logged the reason but does not know the file, so this line adds the name.
    if (v.isNull()) logPrint(LogPriority::Warn, kTag, "property list not read: %s", name.c_str());
    return v;
}

// Moves the map out of the local value, avoiding a copy of the tree. A null value was already
// logged by readFile, so only a root of another kind is reported here.
ValueMap PropertyList::readMapFromFile(const std::string& name) {
    Value v = readFile(name);
    if (v.getType() == Value::Type::MAP) return std::move(v.asValueMap());
    if (!v.isNull()) logPrint(LogPriority::Warn, kTag, "property list %s: root is not a dictionary", name.c_str());
    return ValueMap();
}

// Works as readMapFromFile does, for arrays: a dictionary root gives an empty vector and a log
// line.
ValueVector PropertyList::readArrayFromFile(const std::string& name) {
    Value v = readFile(name);
    if (v.getType() == Value::Type::VECTOR) return std::move(v.asValueVector());
    if (!v.isNull()) logPrint(LogPriority::Warn, kTag, "property list %s: root is not an array", name.c_str());
    return ValueVector();
}

} // namespace eng
