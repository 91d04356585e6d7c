#include "skeleton/Json.h"

#include "engine/base/SaturatedCast.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace skel {

static_assert(sizeof(void*) != 8 || sizeof(Json) == 80, "a node fills no more than its 80 bytes");
static_assert(std::is_trivially_destructible<Json>::value && std::is_trivially_destructible<JsonIndexSlot>::value,
              "document storage is freed without running destructors");

namespace {

// Objects with fewer members are walked: a walk that short is cheaper than hashing the name.
constexpr int kIndexedMembers = 4;
// Blocks grow from room for 64 nodes to room for 4096.
constexpr size_t kFirstBlockBytes = 64 * sizeof(Json);
constexpr size_t kLastBlockBytes = 4096 * sizeof(Json);
static_assert(sizeof(Json) % alignof(JsonIndexSlot) == 0 && sizeof(JsonIndexSlot) % alignof(Json) == 0,
              "nodes and slots share blocks");

// Names of another length or head are told apart from the member's node alone; only bytes past
// the head are read from the text. Files mostly spell a name as the reader asks for it: letters
// are folded only where bytes differ.
inline bool sameName(const Json* member, const char* name, size_t length, uint64_t head) {
    if (member->nameLength != length || member->nameHead != head) return false;
    const char* own = member->name;
    for (size_t i = 8; i < length; ++i)
        if (own[i] != name[i] &&
            jsonFold(static_cast<unsigned char>(own[i])) != jsonFold(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// log2 of the slots for an index of `members`: at least twice as many slots as members.
// jsonNameHead of a name with eight readable bytes at `s`, all eight folded at once.
inline uint64_t nameHeadOfWord(const char* s, size_t length) {
    uint64_t x;
    std::memcpy(&x, s, 8);
    if (length < 8) x &= (uint64_t{1} << (8 * length)) - 1;
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t low = x & ~kHigh; // bytes of 0x80 and above are no letters and stay
    const uint64_t fromA = low + kOnes * (0x80 - 'A');
    const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    const uint64_t upper = (fromA ^ pastZ) & ~x & kHigh;
    return x | upper >> 2;
}

uint8_t slotBits(int members) {
    uint8_t bits = 3;
    while ((uint64_t{1} << bits) < static_cast<uint64_t>(members) * 2)
        ++bits;
    return bits;
}

} // namespace

const Json* Json::findMember(const char* memberName, size_t length, uint32_t hash, uint64_t head) const {
    if (type != JsonType::Object) return nullptr;
    if (index) {
        const uint32_t mask = (uint32_t{1} << indexBits) - 1;
        for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const JsonIndexSlot& s = index[slot];
            if (!s.member) return nullptr;
            if (s.hash == hash && sameName(s.member, memberName, length, head)) return s.member;
        }
    }
    for (const Json* c = child; c; c = c->next)
        if (sameName(c, memberName, length, head)) return c;
    return nullptr;
}

const Json* Json::at(int index) const {
    if (index < 0) return nullptr;
    const Json* c = child;
    while (c && index-- > 0)
        c = c->next;
    return c;
}

namespace {

// Blocks (and the largest text) of documents freed on this thread, kept for its next parse: a
// layout's build parses and frees a document each time, and the blocks it gets back are still in
// the processor's caches. Under the address sanitizer everything goes back to the heap, so a node
// used after its document is still reported.
class BlockCache {
  public:
    void* take(size_t bytes) {
        for (size_t i = 0; i < m_free.size(); ++i)
            if (m_free[i].second == bytes) {
                void* memory = m_free[i].first;
                m_free[i] = m_free.back();
                m_free.pop_back();
                m_bytes -= bytes;
                return memory;
            }
        return ::operator new(bytes);
    }
    std::string takeText() { return std::move(m_text); }
    void giveText(std::string&& text) {
        if (!kKeep || text.capacity() > kMaxBytes || text.capacity() <= m_text.capacity()) return;
        m_text = std::move(text);
        m_text.clear();
    }
    void give(void* memory, size_t bytes) {
        if (!kKeep || m_bytes + bytes > kMaxBytes) {
            ::operator delete(memory);
            return;
        }
        m_free.emplace_back(memory, bytes);
        m_bytes += bytes;
    }
    ~BlockCache() {
        for (auto& block : m_free)
            ::operator delete(block.first);
    }

  private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kKeep = false;
#else
    static constexpr bool kKeep = true;
#endif
    static constexpr size_t kMaxBytes = size_t{2} << 20; // a phone keeps no more idle per thread
    std::vector<std::pair<void*, size_t>> m_free;
    size_t m_bytes = 0;
    std::string m_text;
};

BlockCache& blockCache() {
    thread_local BlockCache cache;
    return cache;
}

} // namespace

JsonDocument::~JsonDocument() {
    dropTree();
    blockCache().giveText(std::move(m_text));
}

std::string JsonDocument::spareText() { return blockCache().takeText(); }

void* JsonDocument::newBlock(size_t bytes) {
    m_blocks.reserve(m_blocks.size() + 1); // the block is recorded before anything can throw
    void* memory = blockCache().take(bytes);
    m_blocks.push_back({memory, bytes});
    return memory;
}

void* JsonDocument::takeFromNewBlock(size_t bytes) {
    size_t n = m_capacity == 0 ? kFirstBlockBytes : m_capacity * 2;
    if (n > kLastBlockBytes) n = kLastBlockBytes;
    if (n < bytes) n = bytes; // an index larger than a block gets a block of its own
    m_store = static_cast<char*>(newBlock(n));
    m_used = bytes;
    m_capacity = n;
    return m_store;
}

inline void* JsonDocument::take(size_t bytes) {
    if (m_capacity - m_used < bytes) return takeFromNewBlock(bytes);
    void* memory = m_store + m_used;
    m_used += bytes;
    return memory;
}

JsonIndexSlot* JsonDocument::newSlots(size_t count) {
    auto* slots = static_cast<JsonIndexSlot*>(take(count * sizeof(JsonIndexSlot)));
    for (size_t i = 0; i < count; ++i)
        new (slots + i) JsonIndexSlot();
    return slots;
}

// Run as each object closes, while its members are still in the cache.
void JsonDocument::index(Json& object) {
    if (object.size < kIndexedMembers) return;
    const uint8_t bits = slotBits(object.size);
    const uint32_t mask = (uint32_t{1} << bits) - 1;
    JsonIndexSlot* slots = newSlots(size_t{mask} + 1);
    for (const Json* c = object.child; c; c = c->next) {
        const size_t length = c->nameLength;
        const uint32_t h = jsonNameHash(c->name, length);
        uint32_t slot = h & mask;
        // A later member of an already indexed name stays out: look-ups answer the first.
        while (slots[slot].member &&
               !(slots[slot].hash == h && sameName(slots[slot].member, c->name, length, c->nameHead)))
            slot = (slot + 1) & mask;
        if (!slots[slot].member) slots[slot] = {h, c};
        object.memberBits |= jsonMemberBit(h);
    }
    object.index = slots;
    object.indexBits = bits;
}

inline Json* JsonDocument::newNode() { return new (take(sizeof(Json))) Json(); }

// Arrays and objects nested deeper than this are refused: the reader recurses once per level, and
// this bound keeps it to about 150 KiB of any thread's stack. No file of the game comes near it (a
// layout's deepest node, 100 below the root, is about 200 levels down).
constexpr size_t kMaxNesting = 512;

// SAX handler that links nodes as they arrive.
class JsonTreeBuilder {
  public:
    // Only an escaped zero ("\u0000") puts a zero byte inside a name, and the text holds none
    // otherwise: without one, a name's length is the length the reader reports.
    JsonTreeBuilder(JsonDocument& doc, bool mayHoldZeros)
        : m_doc(doc), m_textEnd(doc.m_text.data() + doc.m_text.size()), m_namesMayHoldZeros(mayHoldZeros) {}

    bool Null() {
        add(JsonType::Null);
        return true;
    }
    bool Bool(bool b) {
        Json* n = add(b ? JsonType::True : JsonType::False);
        n->valueInt = b ? 1 : 0;
        n->valueFloat = b ? 1.f : 0.f;
        return true;
    }
    bool Int(int i) { return number(static_cast<double>(i), i); }
    bool Uint(unsigned u) { return number(static_cast<double>(u), u > INT_MAX ? INT_MAX : static_cast<int>(u)); }
    bool Int64(int64_t i) { return number(static_cast<double>(i), eng::saturatedInt(static_cast<double>(i))); }
    bool Uint64(uint64_t u) { return number(static_cast<double>(u), eng::saturatedInt(static_cast<double>(u))); }
    bool Double(double d) { return number(d, eng::saturatedInt(d)); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* s, rapidjson::SizeType len, bool) {
        Json* n = add(JsonType::String);
        n->valueString = s;
        n->stringLength = len;
        return true;
    }
    bool StartObject() { return push(JsonType::Object); }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        m_pendingName = s;
        m_pendingNameLength = m_namesMayHoldZeros ? static_cast<uint32_t>(std::strlen(s)) : length;
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        m_doc.index(*m_stack.back().node);
        m_stack.pop_back();
        return true;
    }
    bool StartArray() { return push(JsonType::Array); }
    bool EndArray(rapidjson::SizeType) {
        m_stack.pop_back();
        return true;
    }

  private:
    struct Open {
        Json* node;
        Json* last;
    };

    // Numbers beyond the float range keep the largest float of their sign instead of infinity.
    static float clampFloat(double d) {
        if (!(d == d)) return 0;
        if (d >= static_cast<double>(FLT_MAX)) return FLT_MAX;
        if (d <= -static_cast<double>(FLT_MAX)) return -FLT_MAX;
        return static_cast<float>(d);
    }
    bool number(double d, int i) {
        Json* n = add(JsonType::Number);
        n->valueFloat = clampFloat(d);
        n->valueInt = i;
        return true;
    }
    Json* add(JsonType t) {
        Json* n = m_doc.newNode();
        n->type = t;
        if (m_stack.empty()) {
            m_doc.m_root = n;
            return n;
        }
        Open& o = m_stack.back();
        if (o.node->type == JsonType::Object) {
            n->name = m_pendingName;
            n->nameLength = m_pendingNameLength;
            n->nameHead = m_textEnd - m_pendingName >= 8 ? nameHeadOfWord(m_pendingName, m_pendingNameLength)
                                                         : jsonNameHead(m_pendingName, m_pendingNameLength);
        }
        if (o.last)
            o.last->next = n;
        else
            o.node->child = n;
        o.last = n;
        ++o.node->size;
        return n;
    }
    bool push(JsonType t) {
        if (m_stack.size() >= kMaxNesting) {
            m_tooDeep = true;
            return false;
        }
        m_stack.push_back({add(t), nullptr});
        return true;
    }

    JsonDocument& m_doc;
    const char* m_textEnd; // names ending eight bytes or more before it are read a word at a time
    std::vector<Open> m_stack;
    const char* m_pendingName = nullptr;
    uint32_t m_pendingNameLength = 0;
    bool m_namesMayHoldZeros;
    bool m_tooDeep = false;

  public:
    bool tooDeep() const { return m_tooDeep; }
    bool atTop() const { return m_stack.empty(); }
    bool inObject() const { return !m_stack.empty() && m_stack.back().node->type == JsonType::Object; }
};

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The texts the game writes, read without the general reader's care: strings without escapes and
// numbers of up to 15 digits without an exponent, whose values the general reader's arithmetic
// gives exactly so (the digits as one integer, divided by a power of ten). It hands the builder the
// same events in the same order, so the tree is the same. Anything else (an escape, another number,
// any fault, nesting too deep) stops it with false, having ended only the strings before that
// point with zeros, each where its closing quote was.
class PlainReader {
  public:
    PlainReader(char* text, size_t length, JsonTreeBuilder& builder)
        : m_at(text), m_end(text + length), m_builder(builder) {}

    bool read() {
        skipSpace();
        for (;;) {
            if (!value()) return false;
            // After a value: the end of the text, or what follows it in its container.
            for (;;) {
                skipSpace();
                if (m_builder.atTop()) return m_at == m_end;
                const bool object = m_builder.inObject();
                const char c = *m_at++;
                if (c == ',') {
                    skipSpace();
                    if (object && !key()) return false;
                    break;
                }
                if (c != (object ? '}' : ']')) return false;
                close(object);
            }
        }
    }

  private:
    void skipSpace() {
        while (isSpace(*m_at))
            ++m_at;
    }

    // A value at m_at, or an empty object or array whole; a container's first member is read too.
    bool value() {
        switch (*m_at) {
        case '{':
        case '[':
            return open(*m_at == '{');
        case '"': {
            size_t length;
            const char* s = string(length);
            return s && m_builder.String(s, static_cast<rapidjson::SizeType>(length), true);
        }
        case 't':
            return word("true", 4) && m_builder.Bool(true);
        case 'f':
            return word("false", 5) && m_builder.Bool(false);
        case 'n':
            return word("null", 4) && m_builder.Null();
        default:
            return number();
        }
    }

    // An object or array and its first member; an empty one whole.
    bool open(bool object) {
        ++m_at;
        if (!(object ? m_builder.StartObject() : m_builder.StartArray())) return false;
        skipSpace();
        if (*m_at == (object ? '}' : ']')) {
            ++m_at;
            return close(object);
        }
        return object ? key() && value() : value();
    }
    bool close(bool object) { return object ? m_builder.EndObject(0) : m_builder.EndArray(0); }

    // A member's name and its colon, the value's first byte at m_at after them.
    bool key() {
        if (*m_at != '"') return false;
        size_t length;
        const char* s = string(length);
        if (!s) return false;
        m_builder.Key(s, static_cast<rapidjson::SizeType>(length), true);
        skipSpace();
        if (*m_at != ':') return false;
        ++m_at;
        skipSpace();
        return true;
    }

    bool word(const char* w, size_t n) {
        for (size_t i = 1; i < n; ++i) // the text's end stops the comparison at its zero
            if (m_at[i] != w[i]) return false;
        m_at += n;
        return true;
    }

    // The string opening at m_at, its closing quote made its end; null at an escape, a control
    // byte or the text's end.
    const char* string(size_t& length) {
        char* begin = m_at + 1;
        char* at = begin;
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        // Eight bytes at a time where eight remain: the lowest byte flagged is the first quote,
        // backslash or control byte (a flag can only spill into the bytes above a true one).
        while (m_end - at >= 8) {
            uint64_t x;
            std::memcpy(&x, at, 8);
            const uint64_t quote = x ^ (kOnes * '"'), slash = x ^ (kOnes * '\\');
            const uint64_t control = (x - kOnes * 0x20) & ~x & kHigh;
            const uint64_t isQuote = (quote - kOnes) & ~quote & kHigh;
            const uint64_t isSlash = (slash - kOnes) & ~slash & kHigh;
            const uint64_t hit = control | isQuote | isSlash;
            if (hit) {
                at += __builtin_ctzll(hit) / 8;
                break;
            }
            at += 8;
        }
        while (*at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20)
            ++at;
        if (*at != '"') return nullptr;
        *at = '\0';
        length = static_cast<size_t>(at - begin);
        m_at = at + 1;
        return begin;
    }

    bool number() {
        static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool minus = *m_at == '-';
        if (minus) ++m_at;
        uint64_t digits = 0;
        int count = 0;
        if (*m_at == '0') {
            ++m_at;
            count = 1;
            if (isDigit(*m_at)) return false;
        } else {
            if (!isDigit(*m_at)) return false;
            while (isDigit(*m_at)) {
                if (++count > 9) return false;
                digits = digits * 10 + static_cast<unsigned>(*m_at++ - '0');
            }
        }
        int fraction = 0;
        if (*m_at == '.') {
            ++m_at;
            if (!isDigit(*m_at)) return false;
            while (isDigit(*m_at)) {
                if (++count > 15) return false;
                digits = digits * 10 + static_cast<unsigned>(*m_at++ - '0');
                ++fraction;
            }
        }
        if (*m_at == 'e' || *m_at == 'E') return false;
        if (fraction == 0) {
            const unsigned i = static_cast<unsigned>(digits);
            return minus ? m_builder.Int(-static_cast<int>(i)) : m_builder.Uint(i);
        }
        const double d = static_cast<double>(digits) / kTens[fraction];
        return m_builder.Double(minus ? -d : d);
    }

    char* m_at;
    const char* m_end; // the text's terminating zero
    JsonTreeBuilder& m_builder;
};

// Callers sometimes count a terminating zero in the length; a zero inside the text is an error
// (the in-situ reader would stop there and silently ignore the rest). The length without the
// terminating zeros, or npos with the reason in `error`.
size_t textLength(const char* data, size_t length, std::string* error) {
    while (length > 0 && data[length - 1] == '\0')
        --length;
    if (length > 0) {
        if (const void* z = std::memchr(data, 0, length)) {
            if (error)
                *error = "zero byte inside the text at byte " + std::to_string(static_cast<const char*>(z) - data);
            return std::string::npos;
        }
    }
    return length;
}

} // namespace

std::unique_ptr<JsonDocument> JsonDocument::parse(const char* data, size_t length, std::string* error) {
    if (!data && length > 0) {
        if (error) *error = "no data";
        return nullptr;
    }
    length = textLength(data, length, error);
    if (length == std::string::npos) return nullptr;
    std::unique_ptr<JsonDocument> doc(new JsonDocument());
    doc->m_text.assign(data, length);
    return doc->parseText(error) ? std::move(doc) : nullptr;
}

std::unique_ptr<JsonDocument> JsonDocument::parse(std::string&& text, std::string* error) {
    const size_t length = textLength(text.data(), text.size(), error);
    if (length == std::string::npos) return nullptr;
    text.resize(length);
    std::unique_ptr<JsonDocument> doc(new JsonDocument());
    doc->m_text = std::move(text);
    return doc->parseText(error) ? std::move(doc) : nullptr;
}

void JsonDocument::dropTree() {
    BlockCache& cache = blockCache();
    for (const Block& block : m_blocks)
        cache.give(block.memory, block.bytes);
    m_blocks.clear();
    m_store = nullptr;
    m_used = m_capacity = 0;
    m_root = nullptr;
}

bool JsonDocument::parseText(std::string* error) {
    {
        JsonTreeBuilder builder(*this, false); // no escapes, so no zero inside a name
        if (PlainReader(&m_text[0], m_text.size(), builder).read()) return true;
    }
    // The text held none, so every zero in it now is a closing quote the plain reader replaced.
    for (char *at = &m_text[0], *end = at + m_text.size(); (at = static_cast<char*>(std::memchr(at, 0, end - at)));)
        *at++ = '"';
    dropTree();
    JsonTreeBuilder builder(*this, m_text.find("\\u0000") != std::string::npos);
    rapidjson::Reader reader;
    rapidjson::InsituStringStream stream(&m_text[0]);
    rapidjson::ParseResult ok = reader.Parse<rapidjson::kParseInsituFlag>(stream, builder);
    if (!ok) {
        if (error) {
            const std::string reason = builder.tooDeep()
                                           ? "nested deeper than " + std::to_string(kMaxNesting) + " levels"
                                           : rapidjson::GetParseError_En(ok.Code());
            *error = reason + " at byte " + std::to_string(ok.Offset());
        }
        return false;
    }
    return true;
}

} // namespace skel
