/*
 * Implements a tagged variant: the type tag says whether the number union, the string or one of
 * two heap containers holds the content. Each value owns its container, so copies are deep, while
 * moves take the pointers and leave the source null. Conversions switch on the tag and fall back
 * to zero, false or empty where the type does not fit.
 */
#include "Value.h"

#include "SaturatedCast.h"

#include <cstdlib>
#include <sstream>

namespace eng {

const Value Value::Null;

namespace {
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
} // namespace

Value::Value(ValueVector v) : m_type(Type::VECTOR), m_vec(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : m_type(Type::MAP), m_map(new ValueMap(std::move(v))) {}
Value::Value(const Value& o) { copyFrom(o); }
// The source must give up its pointers, or both destructors would delete the same container.
Value::Value(Value&& o) noexcept
    : m_type(o.m_type), m_num(o.m_num), m_str(std::move(o.m_str)), m_vec(o.m_vec), m_map(o.m_map) {
    o.m_type = Type::NONE;
    o.m_vec = nullptr;
    o.m_map = nullptr;
}
Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The full copy is made before anything is freed, so assigning an element of this value's
        // own container works, as in v = v.asValueVector()[0].
        Value tmp(o);
        *this = std::move(tmp);
    }
    return *this;
}
Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        clear();
        m_type = o.m_type;
        m_num = o.m_num;
        m_str = std::move(o.m_str);
        m_vec = o.m_vec;
        m_map = o.m_map;
        o.m_type = Type::NONE;
        o.m_vec = nullptr;
        o.m_map = nullptr;
    }
    return *this;
}
Value::~Value() { clear(); }

void Value::clear() {
    delete m_vec;
    delete m_map;
    m_vec = nullptr;
    m_map = nullptr;
    m_str.clear();
    m_type = Type::NONE;
}

// Overwrites the pointers without freeing them, so it may only run on a value that owns no
// container, as in the copy constructor.
void Value::copyFrom(const Value& o) {
    m_type = o.m_type;
    m_num = o.m_num;
    m_str = o.m_str;
    m_vec = o.m_vec ? new ValueVector(*o.m_vec) : nullptr;
    m_map = o.m_map ? new ValueMap(*o.m_map) : nullptr;
}

bool Value::asBool() const {
    switch (m_type) {
    case Type::BOOLEAN:
        return m_num.b;
    case Type::INTEGER:
        return m_num.i != 0;
    case Type::FLOAT:
        return m_num.f != 0;
    case Type::DOUBLE:
        return m_num.d != 0;
    case Type::STRING:
        // The match is exact and case-sensitive: "NO" is false, but "no" and "0.0" are true.
        return !(m_str.empty() || m_str == "0" || m_str == "false" || m_str == "NO");
    default:
        return false;
    }
}

int Value::asInt() const {
    switch (m_type) {
    case Type::BOOLEAN:
        return m_num.b ? 1 : 0;
    case Type::INTEGER:
        return m_num.i;
    case Type::FLOAT:
        return saturatedInt(m_num.f);
    case Type::DOUBLE:
        return saturatedInt(m_num.d);
    case Type::STRING:
        // Parsing stops at the first character that does not fit: "12px" gives 12, "abc" gives 0,
        // and "99999999999" saturates to INT_MAX.
        return saturatedInt(std::strtoll(m_str.c_str(), nullptr, 10));
    default:
        return 0;
    }
}

double Value::asDouble() const {
    switch (m_type) {
    case Type::BOOLEAN:
        return m_num.b ? 1 : 0;
    case Type::INTEGER:
        return m_num.i;
    case Type::FLOAT:
        return m_num.f;
    case Type::DOUBLE:
        return m_num.d;
    case Type::STRING:
        return std::strtod(m_str.c_str(), nullptr);
    default:
        return 0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

std::string Value::asString() const {
    switch (m_type) {
    case Type::STRING:
        return m_str;
    case Type::BOOLEAN:
        return m_num.b ? "true" : "false";
    case Type::INTEGER:
        return std::to_string(m_num.i);
    case Type::FLOAT:
    case Type::DOUBLE: {
        std::ostringstream os;
        // The stream's default precision keeps six significant digits, so 1234567.0 becomes
        // "1.23457e+06".
        os << (m_type == Type::FLOAT ? static_cast<double>(m_num.f) : m_num.d);
        return os.str();
    }
    default:
        return std::string();
    }
}

const ValueVector& Value::asValueVector() const { return m_vec ? *m_vec : kEmptyVector; }
const ValueMap& Value::asValueMap() const { return m_map ? *m_map : kEmptyMap; }
// Only a null value turns into a vector. Other non-vector types keep their content and answer a
// shared scratch vector, emptied on each such call, so writes to it never reach the value.
ValueVector& Value::asValueVector() {
    if (m_type == Type::NONE) {
        m_type = Type::VECTOR;
        m_vec = new ValueVector();
    }
    static ValueVector scratch;
    if (!m_vec) {
        scratch.clear();
        return scratch;
    }
    return *m_vec;
}
ValueMap& Value::asValueMap() {
    if (m_type == Type::NONE) {
        m_type = Type::MAP;
        m_map = new ValueMap();
    }
    static ValueMap scratch;
    if (!m_map) {
        scratch.clear();
        return scratch;
    }
    return *m_map;
}

bool Value::operator==(const Value& o) const {
    // No conversion takes place here: integer 1 and double 1.0 are unequal.
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case Type::NONE:
        return true;
    case Type::BOOLEAN:
        return m_num.b == o.m_num.b;
    case Type::INTEGER:
        return m_num.i == o.m_num.i;
    case Type::FLOAT:
        return m_num.f == o.m_num.f;
    case Type::DOUBLE:
        return m_num.d == o.m_num.d;
    case Type::STRING:
        return m_str == o.m_str;
    case Type::VECTOR:
        // The tag guarantees a non-null pointer, since moving and clearing reset both together.
        // Elements are compared in depth.
        return *m_vec == *o.m_vec;
    case Type::MAP:
        return *m_map == *o.m_map;
    }
    return false;
}

} // namespace eng
