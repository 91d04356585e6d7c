#include "skeleton/Json.h"

#include "engine/base/SaturatedCast.h"

#include <rapidjson/error/en.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace skel {

static_assert(std::is_trivially_destructible<Json>::value && std::is_trivially_destructible<JsonIndexSlot>::value,
              "document storage is freed without running destructors");

namespace {

// Objects with fewer members are walked: a walk that short is cheaper than hashing the name.
constexpr int kIndexedMembers = 4;
constexpr size_t kSlotBlock = 4096;

// Files mostly spell a name as the reader asks for it: letters are folded only where bytes differ.
inline bool sameName(const Json* member, const char* name, size_t length) {
    if (member->nameLength != length) return false;
    const char* own = member->name;
    for (size_t i = 0; i < length; ++i)
        if (own[i] != name[i] &&
            jsonFold(static_cast<unsigned char>(own[i])) != jsonFold(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

uint32_t slotCount(int members) {
    uint32_t n = 8;
    while (n < static_cast<uint32_t>(members) * 2)
        n *= 2;
    return n;
}

} // namespace

const Json* Json::find(const char* memberName, size_t length, uint32_t hash) const {
    if (type != JsonType::Object) return nullptr;
    if (index) {
        if (!(memberBits & jsonMemberBit(hash))) return nullptr;
        for (uint32_t slot = hash & indexMask;; slot = (slot + 1) & indexMask) {
            const JsonIndexSlot& s = index[slot];
            if (!s.member) return nullptr;
            if (s.hash == hash && sameName(s.member, memberName, length)) return s.member;
        }
    }
    // Names of another length are passed over without comparing them.
    for (const Json* c = child; c; c = c->next)
        if (sameName(c, memberName, length)) return c;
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
    BlockCache& cache = blockCache();
    for (const Block& block : m_blocks)
        cache.give(block.memory, block.bytes);
    cache.giveText(std::move(m_text));
}

std::string JsonDocument::spareText() { return blockCache().takeText(); }

void* JsonDocument::newBlock(size_t bytes) {
    m_blocks.reserve(m_blocks.size() + 1); // the block is recorded before anything can throw
    void* memory = blockCache().take(bytes);
    m_blocks.push_back({memory, bytes});
    return memory;
}

JsonIndexSlot* JsonDocument::newSlots(size_t count) {
    if (m_slotsCapacity - m_slotsUsed < count) {
        const size_t n = count > kSlotBlock ? count : kSlotBlock;
        m_slots = static_cast<JsonIndexSlot*>(newBlock(n * sizeof(JsonIndexSlot)));
        m_slotsUsed = 0;
        m_slotsCapacity = n;
    }
    JsonIndexSlot* slots = m_slots + m_slotsUsed;
    for (size_t i = 0; i < count; ++i)
        new (slots + i) JsonIndexSlot();
    m_slotsUsed += count;
    return slots;
}

// Run as each object closes, while its members are still in the cache.
void JsonDocument::index(Json& object) {
    if (object.size < kIndexedMembers) return;
    const uint32_t mask = slotCount(object.size) - 1;
    JsonIndexSlot* slots = newSlots(mask + 1);
    for (const Json* c = object.child; c; c = c->next) {
        const size_t length = c->nameLength;
        const uint32_t h = jsonNameHash(c->name, length);
        uint32_t slot = h & mask;
        // A later member of an already indexed name stays out: look-ups answer the first.
        while (slots[slot].member && !(slots[slot].hash == h && sameName(slots[slot].member, c->name, length)))
            slot = (slot + 1) & mask;
        if (!slots[slot].member) slots[slot] = {h, c};
        object.memberBits |= jsonMemberBit(h);
    }
    object.index = slots;
    object.indexMask = mask;
}

Json* JsonDocument::newNode() {
    if (m_used == m_capacity) {
        size_t n = m_capacity == 0 ? 64 : m_capacity * 2;
        if (n > 4096) n = 4096;
        m_nodes = static_cast<Json*>(newBlock(n * sizeof(Json)));
        m_used = 0;
        m_capacity = n;
    }
    return new (m_nodes + m_used++) Json();
}

// Arrays and objects nested deeper than this are refused: the reader recurses once per level, and
// this bound keeps it to a few tens of KiB of any thread's stack. No file of the game comes near it (a
// layout's deepest node, 100 below the root, is about 200 levels down).
constexpr size_t kMaxNesting = 512;

// SAX handler that links nodes as they arrive.
class JsonTreeBuilder {
  public:
    // Only an escaped zero ("\u0000") puts a zero byte inside a name, and the text holds none
    // otherwise: without one, a name's length is the length the reader reports.
    JsonTreeBuilder(JsonDocument& doc, bool mayHoldZeros) : m_doc(doc), m_namesMayHoldZeros(mayHoldZeros) {}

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
    std::vector<Open> m_stack;
    const char* m_pendingName = nullptr;
    uint32_t m_pendingNameLength = 0;
    bool m_namesMayHoldZeros;
    bool m_tooDeep = false;

  public:
    bool tooDeep() const { return m_tooDeep; }
};

namespace {

// Reads JSON text in place, as the tree wants it: strings are unescaped where they stand and ended
// with a zero, so names and values point into the document's own text. Plain runs of a string are
// passed over with one table look-up a byte, and numbers short enough to be exact in a double are
// converted without a library call. Errors use the codes (and wording) of the library reader.
template <class Handler> class InPlaceReader {
  public:
    InPlaceReader(char* text, Handler& handler) : m_begin(text), m_p(text), m_handler(handler) {}

    bool parse() {
        skipSpace();
        if (*m_p == '\0') return fail(rapidjson::kParseErrorDocumentEmpty, m_p);
        if (!value()) return false;
        skipSpace();
        if (*m_p != '\0') return fail(rapidjson::kParseErrorDocumentRootNotSingular, m_p);
        return true;
    }
    rapidjson::ParseErrorCode code() const { return m_code; }
    size_t offset() const { return m_offset; }

  private:
    // Bytes that may stand in a string as they are: not a quote, a backslash, a control character
    // or the end of the text.
    struct PlainBytes {
        bool plain[256];
        constexpr PlainBytes() : plain() {
            for (int c = 0; c < 256; ++c)
                plain[c] = c >= 0x20 && c != '"' && c != '\\';
        }
    };
    static constexpr PlainBytes kPlain{};

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isPlain(char c) { return kPlain.plain[static_cast<unsigned char>(c)]; }

    bool fail(rapidjson::ParseErrorCode code, const char* at) {
        m_code = code;
        m_offset = static_cast<size_t>(at - m_begin);
        return false;
    }
    void skipSpace() {
        while (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')
            ++m_p;
    }
    bool literal(const char* word, size_t length) {
        if (std::strncmp(m_p, word, length) != 0) return fail(rapidjson::kParseErrorValueInvalid, m_p);
        m_p += length;
        return true;
    }

    bool value() {
        switch (*m_p) {
        case 'n':
            return literal("null", 4) && handled(m_handler.Null());
        case 't':
            return literal("true", 4) && handled(m_handler.Bool(true));
        case 'f':
            return literal("false", 5) && handled(m_handler.Bool(false));
        case '"':
            return string(false);
        case '{':
            return object();
        case '[':
            return array();
        default:
            return number();
        }
    }
    // A handler's refusal ends the parse where it stands (only the depth bound refuses).
    bool handled(bool accepted) { return accepted || fail(rapidjson::kParseErrorTermination, m_p); }

    bool object() {
        ++m_p;
        if (!handled(m_handler.StartObject())) return false;
        skipSpace();
        if (*m_p == '}') {
            ++m_p;
            return handled(m_handler.EndObject(0));
        }
        for (;;) {
            if (*m_p != '"') return fail(rapidjson::kParseErrorObjectMissName, m_p);
            if (!string(true)) return false;
            skipSpace();
            if (*m_p != ':') return fail(rapidjson::kParseErrorObjectMissColon, m_p);
            ++m_p;
            skipSpace();
            if (!value()) return false;
            skipSpace();
            if (*m_p == ',') {
                ++m_p;
                skipSpace();
            } else if (*m_p == '}') {
                ++m_p;
                return handled(m_handler.EndObject(0));
            } else {
                return fail(rapidjson::kParseErrorObjectMissCommaOrCurlyBracket, m_p);
            }
        }
    }

    bool array() {
        ++m_p;
        if (!handled(m_handler.StartArray())) return false;
        skipSpace();
        if (*m_p == ']') {
            ++m_p;
            return handled(m_handler.EndArray(0));
        }
        for (;;) {
            if (!value()) return false;
            skipSpace();
            if (*m_p == ',') {
                ++m_p;
                skipSpace();
            } else if (*m_p == ']') {
                ++m_p;
                return handled(m_handler.EndArray(0));
            } else {
                return fail(rapidjson::kParseErrorArrayMissCommaOrSquareBracket, m_p);
            }
        }
    }

    int hex4(const char* p) const {
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return -1;
            v = v << 4 | d;
        }
        return v;
    }

    static char* putUtf8(char* out, uint32_t cp) {
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | cp >> 6);
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out++ = static_cast<char>(0xE0 | cp >> 12);
            *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | cp >> 18);
            *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return out;
    }

    // At the opening quote. The unescaped text never outruns the escaped one, so it is written
    // over it; the closing quote (or the byte after the text's end) takes the zero.
    bool string(bool isName) {
        char* const start = ++m_p;
        char* p = start;
        while (isPlain(*p))
            ++p;
        char* out = p;
        while (*p != '"') {
            if (*p == '\\') {
                const char* escape = p;
                size_t used = 2; // bytes of the escape
                switch (p[1]) {
                case '"':
                case '\\':
                case '/':
                    *out++ = p[1];
                    break;
                case 'b':
                    *out++ = '\b';
                    break;
                case 'f':
                    *out++ = '\f';
                    break;
                case 'n':
                    *out++ = '\n';
                    break;
                case 'r':
                    *out++ = '\r';
                    break;
                case 't':
                    *out++ = '\t';
                    break;
                case 'u': {
                    // \uXXXX, or a pair of them for a code point past the first plane.
                    const int high = hex4(p + 2);
                    if (high < 0) return fail(rapidjson::kParseErrorStringUnicodeEscapeInvalidHex, escape);
                    uint32_t cp = static_cast<uint32_t>(high);
                    used = 6;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (p[6] != '\\' || p[7] != 'u')
                            return fail(rapidjson::kParseErrorStringUnicodeSurrogateInvalid, escape);
                        const int low = hex4(p + 8);
                        if (low < 0) return fail(rapidjson::kParseErrorStringUnicodeEscapeInvalidHex, escape);
                        if (low < 0xDC00 || low > 0xDFFF)
                            return fail(rapidjson::kParseErrorStringUnicodeSurrogateInvalid, escape);
                        cp = ((cp - 0xD800) << 10 | (static_cast<uint32_t>(low) - 0xDC00)) + 0x10000;
                        used = 12;
                    }
                    out = putUtf8(out, cp);
                    break;
                }
                default:
                    return fail(rapidjson::kParseErrorStringEscapeInvalid, escape);
                }
                p += used;
            } else if (*p == '\0') {
                return fail(rapidjson::kParseErrorStringMissQuotationMark, p);
            } else if (!isPlain(*p)) {
                return fail(rapidjson::kParseErrorStringEscapeInvalid, p);
            } else {
                *out++ = *p++;
            }
            while (isPlain(*p))
                *out++ = *p++;
        }
        *out = '\0';
        m_p = p + 1;
        const auto length = static_cast<rapidjson::SizeType>(out - start);
        return handled(isName ? m_handler.Key(start, length, false) : m_handler.String(start, length, false));
    }

    bool number() {
        const char* const start = m_p;
        const char* p = m_p;
        const bool negative = *p == '-';
        if (negative) ++p;
        uint64_t mantissa = 0;
        int digits = 0;  // significant digits in the mantissa, up to 19
        int dropped = 0; // significant digits past those
        int lead = 0;    // power of ten of the first significant digit, before the exponent
        bool leadSeen = false;
        if (*p == '0') {
            ++p;
        } else if (isDigit(*p)) {
            for (; isDigit(*p); ++p) {
                if (digits < 19) {
                    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                    ++digits;
                } else {
                    ++dropped;
                }
            }
            leadSeen = true;
            lead = digits + dropped - 1;
        } else {
            return fail(rapidjson::kParseErrorValueInvalid, start);
        }
        bool integer = true;
        int exponent = dropped;
        if (*p == '.') {
            ++p;
            if (!isDigit(*p)) return fail(rapidjson::kParseErrorNumberMissFraction, p);
            integer = false;
            for (int place = -1; isDigit(*p); ++p, --place) {
                if (!leadSeen && *p != '0') {
                    leadSeen = true;
                    lead = place;
                }
                if (digits < 19) {
                    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                    if (mantissa) ++digits;
                    --exponent;
                } else {
                    ++dropped;
                }
            }
        }
        int written = 0; // the exponent as written
        if (*p == 'e' || *p == 'E') {
            ++p;
            integer = false;
            bool negativeExponent = false;
            if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
            if (!isDigit(*p)) return fail(rapidjson::kParseErrorNumberMissExponent, p);
            for (; isDigit(*p); ++p)
                if (written < 100000) written = written * 10 + (*p - '0');
            if (negativeExponent) written = -written;
            exponent += written;
        }
        m_p = const_cast<char*>(p);

        if (integer && dropped == 0) {
            // Up to 19 digits: an int64 unless it is the top of the unsigned range.
            if (mantissa <= static_cast<uint64_t>(INT_MAX) + (negative ? 1 : 0)) {
                const int64_t v = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
                return handled(m_handler.Int(static_cast<int>(v)));
            }
            if (mantissa <= static_cast<uint64_t>(INT64_MAX))
                return handled(
                    m_handler.Int64(negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa)));
            if (!negative) return handled(m_handler.Uint64(mantissa));
        }
        // Exact: a mantissa within a double's 53 bits scaled by an exactly held power of ten.
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (dropped == 0 && mantissa < (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
            double d = static_cast<double>(mantissa);
            d = exponent < 0 ? d / kPowers[-exponent] : d * kPowers[exponent];
            return handled(m_handler.Double(negative ? -d : d));
        }
        double d = 0;
        const std::from_chars_result r = std::from_chars(start, p, d);
        if (r.ec == std::errc::result_out_of_range) {
            if (lead + written >= 0) return fail(rapidjson::kParseErrorNumberTooBig, start);
            d = negative ? -0.0 : 0.0; // below the smallest double
        } else if (r.ec != std::errc()) {
            return fail(rapidjson::kParseErrorValueInvalid, start);
        }
        return handled(m_handler.Double(d));
    }

    const char* const m_begin;
    char* m_p;
    Handler& m_handler;
    rapidjson::ParseErrorCode m_code = rapidjson::kParseErrorNone;
    size_t m_offset = 0;
};

} // namespace

namespace {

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

bool JsonDocument::parseText(std::string* error) {
    JsonTreeBuilder builder(*this, m_text.find("\\u0000") != std::string::npos);
    InPlaceReader<JsonTreeBuilder> reader(&m_text[0], builder);
    if (!reader.parse()) {
        if (error) {
            const std::string reason = builder.tooDeep()
                                           ? "nested deeper than " + std::to_string(kMaxNesting) + " levels"
                                           : rapidjson::GetParseError_En(reader.code());
            *error = reason + " at byte " + std::to_string(reader.offset());
        }
        return false;
    }
    return true;
}

} // namespace skel
