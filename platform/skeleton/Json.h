// A small read-only JSON tree, used by the skeleton reader and by the layout readers.
//
// `JsonDocument::parse` copies the buffer (no terminating zero is relied on) or takes over a string
// handed to it, parses that in place and keeps every node and string in the document's own
// storage: one document, a few allocations, no per-node heap objects. Texts as the game writes
// them (no escapes, plain numbers) are read by a reader of their own; any other text, or any fault,
// goes to RapidJSON's reader, which gives the same tree and the error messages. Documents
// share nothing, so parsing and freeing on any thread is safe. Nodes live as long as their document.
//
// Member lookup ignores letter case (ASCII) and answers the first match, as the layout files need.
// Objects of more than a few members get a hash index over the folded names when parsed, so the
// readers' dozens of look-ups per object (most of them for absent members) cost a probe, not a walk.
// Getters answer the default for a missing member or one of another type (numbers serve both the
// integer and the float getters; `getBool` is true only for the literal true).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace skel {

enum class JsonType : uint8_t { False, True, Null, Number, String, Array, Object };

struct Json;
struct JsonIndexSlot {
    uint32_t hash = 0; // of the folded name
    const Json* member = nullptr;
};

inline unsigned char jsonFold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// A hash of the folded name from its length and a few of its letters: names are checked in full
// on a hash match, so a cheap hash that separates the usual member names is enough. Inline, so a
// name written as a literal is hashed where it is written, by the compiler.
inline uint32_t jsonNameHash(const char* s, size_t length) {
    uint32_t x = static_cast<uint32_t>(length);
    if (length > 0) {
        auto at = [s](size_t i) { return static_cast<uint32_t>(jsonFold(static_cast<unsigned char>(s[i]))); };
        x ^= at(0) << 8 ^ at(length - 1) << 16 ^ at(length / 2) << 24 ^ at(length - 1 - length / 3) << 4;
    }
    x *= 0x9E3779B1u;
    return x ^ (x >> 15);
}

inline uint64_t jsonMemberBit(uint32_t hash) { return uint64_t{1} << (hash >> 26); }

// The first eight bytes of a name, folded, in one word (zeros past the end of a shorter name): a
// member's own node holds it, so most names are told apart, or found equal, without reading them.
inline uint64_t jsonNameHead(const char* s, size_t length) {
    uint64_t head = 0;
    const size_t n = length < 8 ? length : 8;
    for (size_t i = 0; i < n; ++i)
        head |= uint64_t{jsonFold(static_cast<unsigned char>(s[i]))} << (8 * i);
    return head;
}

struct Json {
    const char* name = nullptr;        // member name inside an object, else null
    const char* valueString = nullptr; // strings only (zero-terminated; may hold escaped zeros)
    Json* child = nullptr;             // first element or member
    Json* next = nullptr;              // next sibling
    // Indexed objects: open-addressed slots (a power of two of them) holding the first member of
    // each folded name; null for all other nodes.
    const JsonIndexSlot* index = nullptr;
    // Indexed objects: the bit jsonMemberBit picks for each member's name, so most look-ups of a
    // member that is not there end here, without a probe.
    uint64_t memberBits = 0;
    uint64_t nameHead = 0;   // jsonNameHead of name
    uint32_t nameLength = 0; // of name, up to its first zero byte
    uint32_t stringLength = 0;
    int valueInt = 0; // numbers (truncated toward zero, clamped to int), true = 1
    float valueFloat = 0;
    int size = 0; // number of children
    JsonType type = JsonType::Null;
    uint8_t indexBits = 0; // indexed objects: log2 of the number of slots

    bool isNumber() const { return type == JsonType::Number; }
    bool isString() const { return type == JsonType::String; }
    bool isObject() const { return type == JsonType::Object; }
    bool isArray() const { return type == JsonType::Array; }

    // First member whose name matches ignoring case, or null (also when this is not an object).
    const Json* find(const char* memberName) const {
        if (!memberName) return nullptr;
        const size_t length = std::strlen(memberName);
        return find(memberName, length, jsonNameHash(memberName, length));
    }
    // The same, for a name whose length and jsonNameHash are known. Most look-ups are for members an
    // indexed object does not have; those are answered here, where the caller is.
    const Json* find(const char* memberName, size_t length, uint32_t hash) const {
        if (index && !(memberBits & jsonMemberBit(hash))) return nullptr;
        return findMember(memberName, length, hash, jsonNameHead(memberName, length));
    }
    const Json* findMember(const char* memberName, size_t length, uint32_t hash, uint64_t head) const;
    // The index-th child along the sibling chain, or null.
    const Json* at(int index) const;

    const char* getString(const char* memberName, const char* def) const {
        const Json* c = find(memberName);
        return c && c->type == JsonType::String ? c->valueString : def;
    }
    int getInt(const char* memberName, int def) const {
        const Json* c = find(memberName);
        return c && c->type == JsonType::Number ? c->valueInt : def;
    }
    float getFloat(const char* memberName, float def) const {
        const Json* c = find(memberName);
        return c && c->type == JsonType::Number ? c->valueFloat : def;
    }
    bool getBool(const char* memberName, bool def) const {
        const Json* c = find(memberName);
        return c ? c->type == JsonType::True : def;
    }
};

// Asks the processor for a node's subtree before it is read: parsing makes a subtree's nodes and
// index one after another, up to the next sibling. A reader that builds one sibling while the next
// arrives waits less on memory. Without a next sibling, or across storage blocks, the first few
// kilobytes are asked for.
inline void jsonPrefetchSubtree(const Json* node) {
    if (!node) return;
    constexpr ptrdiff_t kLine = 64, kAlone = 2048, kMost = 32768;
    const char* begin = reinterpret_cast<const char*>(node);
    ptrdiff_t bytes = node->next ? reinterpret_cast<const char*>(node->next) - begin : kAlone;
    if (bytes <= 0 || bytes > kMost) bytes = kAlone;
    for (ptrdiff_t at = 0; at < bytes; at += kLine)
        __builtin_prefetch(begin + at);
}

class JsonDocument {
  public:
    // Null on failure, with the reason (and byte offset) in `error` when given.
    static std::unique_ptr<JsonDocument> parse(const char* data, size_t length, std::string* error = nullptr);
    static std::unique_ptr<JsonDocument> parse(const std::string& text, std::string* error = nullptr) {
        return parse(text.data(), text.size(), error);
    }
    // Parses in the given text itself instead of a copy.
    static std::unique_ptr<JsonDocument> parse(std::string&& text, std::string* error = nullptr);

    const Json* root() const { return m_root; }

    // An empty string holding the storage of a text parsed on this thread and freed since, to read
    // the next text into without the heap handing out (and the system mapping) fresh memory.
    static std::string spareText();

    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

  private:
    JsonDocument() = default;
    friend class JsonTreeBuilder;
    bool parseText(std::string* error);
    void dropTree(); // storage back to the cache, for a second reading of the text
    Json* newNode();
    JsonIndexSlot* newSlots(size_t count); // zeroed
    void index(Json& object);

    std::string m_text; // parsed in situ; strings point into it
    // Raw storage, each node or slot made as it is handed out: a block's unused tail costs nothing.
    // Both kinds are trivially destructible, so handing the blocks back is all the clean-up there is.
    // Nodes and slots come from the same blocks in the order they are made, so an object's index
    // lies right after its members and a subtree, index included, is one stretch of memory.
    struct Block {
        void* memory;
        size_t bytes;
    };
    void* newBlock(size_t bytes);
    void* take(size_t bytes);
    void* takeFromNewBlock(size_t bytes); // the rare case of take, kept out of the parse loop
    std::vector<Block> m_blocks;          // growing block sizes
    char* m_store = nullptr;              // the current block
    size_t m_used = 0, m_capacity = 0;    // bytes of it
    Json* m_root = nullptr;
};

} // namespace skel
