#include "SharedName.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace eng {

namespace {

struct Kept {
    std::mutex lock;
    // Keys view the kept strings, which never move: each is its own heap object.
    std::unordered_map<std::string_view, std::unique_ptr<const std::string>> names;
};

Kept& kept() {
    static Kept* k = new Kept(); // never destroyed: names are read by objects freed at exit
    return *k;
}

const std::string& emptyName() {
    static const std::string* empty = new std::string();
    return *empty;
}

} // namespace

const std::string& SharedName::keep(std::string_view name) {
    if (name.empty()) return emptyName();
    Kept& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    auto found = k.names.find(name);
    if (found != k.names.end()) return *found->second;
    auto copy = std::make_unique<const std::string>(name);
    const std::string& ref = *copy;
    k.names.emplace(std::string_view(ref), std::move(copy));
    return ref;
}

} // namespace eng
