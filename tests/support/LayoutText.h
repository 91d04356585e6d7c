// Small generation-2 layout documents for tests, built from their parts instead of written out:
//
//   layouttext::layout(layouttext::scene({layouttext::node("SpriteObjectData", "star",
//                                                          layouttext::position(10, 20))}))
//
// Fields are JSON members without the braces, comma separated ("\"Tag\":3,\"ZOrder\":2").
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace layouttext {

// A number as JSON writes it (no trailing zeros).
inline std::string number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

inline std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ",") + item;
    return out;
}

inline std::string position(float x, float y) {
    return "\"Position\":{\"X\":" + number(x) + ",\"Y\":" + number(y) + "}";
}
inline std::string size(float w, float h) { return "\"Size\":{\"X\":" + number(w) + ",\"Y\":" + number(h) + "}"; }
inline std::string anchor(float x, float y) {
    return "\"AnchorPoint\":{\"ScaleX\":" + number(x) + ",\"ScaleY\":" + number(y) + "}";
}
// `member` (e.g. "FileData", "NormalFileData") naming a picture.
inline std::string file(const std::string& member, const std::string& path) {
    return "\"" + member + "\":{\"Path\":\"" + path + "\"}";
}

// One node: {"ctype":ctype,"Name":name,fields,"Children":[children]} (no "Children" when empty).
inline std::string node(const std::string& ctype, const std::string& name, const std::string& fields = "",
                        const std::vector<std::string>& children = {}) {
    std::string out = "{\"ctype\":\"" + ctype + "\",\"Name\":\"" + name + "\"";
    if (!fields.empty()) out += "," + fields;
    if (!children.empty()) out += ",\"Children\":[" + joined(children) + "]";
    return out + "}";
}

// The usual root: a single node named "Scene".
inline std::string scene(const std::vector<std::string>& children = {}, const std::string& fields = "") {
    return node("SingleNodeObjectData", "Scene", fields, children);
}

// A whole layout file around its root node. `content` are further members of the inner content
// (an "Animation", an "AnimationList"), `name` the file's own "Name" when not empty.
inline std::string layout(const std::string& root, const std::string& content = "", const std::string& name = "") {
    const std::string head = name.empty() ? "{" : "{\"Name\":\"" + name + "\",";
    return head + "\"Content\":{\"Content\":{" + (content.empty() ? "" : content + ",") + "\"ObjectData\":" + root +
           "}}}";
}

} // namespace layouttext
