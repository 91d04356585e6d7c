// A variant value: null, bool, int, float, double, string, array or string-keyed map.
// Property lists read into it; custom events can carry one as user data.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
  public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    Value(bool v) : m_type(Type::BOOLEAN) { m_num.b = v; }
    Value(int v) : m_type(Type::INTEGER) { m_num.i = v; }
    Value(float v) : m_type(Type::FLOAT) { m_num.f = v; }
    Value(double v) : m_type(Type::DOUBLE) { m_num.d = v; }
    Value(const char* v) : m_type(Type::STRING), m_str(v ? v : "") {}
    Value(std::string v) : m_type(Type::STRING), m_str(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);
    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::NONE; }

    // Conversions are lenient: numbers convert between each other, strings parse as numbers,
    // "true"/"false" and non-zero numbers give bools. Containers answer empty values.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;

    // Container access. The non-const forms turn a null value into the container.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

  private:
    void clear();
    void copyFrom(const Value& o);

    Type m_type = Type::NONE;
    union {
        bool b;
        int i;
        float f;
        double d;
    } m_num{};
    std::string m_str;
    ValueVector* m_vec = nullptr;
    ValueMap* m_map = nullptr;
};

} // namespace eng
