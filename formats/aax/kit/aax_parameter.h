#pragma once
// Parameters as the host sees them: an identifier, names, a typed value with its taper and display, and
// the requests (touch, set, release) that go to the host's automation.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "formats/aax/kit/aax_delegates.h"
#include "formats/aax/kit/aax_types.h"

/// Where a parameter sends its edit requests; the host answers a set request by setting the value through
/// the effect, so that every change takes one road.
class AAX_IAutomationDelegate {
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
};

/// A copy of one parameter's value at one moment. Each typed getter succeeds only for the value's own type.
class AAX_IParameterValue {
public:
    virtual ~AAX_IParameterValue() = default;
    virtual AAX_IParameterValue* Clone() const = 0;
    virtual AAX_CParamID Identifier() const = 0;
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual bool GetValueAsInt32(std::int32_t* value) const = 0;
    virtual bool GetValueAsFloat(float* value) const = 0;
    virtual bool GetValueAsDouble(double* value) const = 0;
};

/// A typed read of a value: succeeds only where the type asked for is the value's own, and then copies the
/// value to `out` unless that is null.
template <class T, class U>
bool aax_get_typed(const T& value, [[maybe_unused]] U* out) {
    if constexpr (std::is_same_v<U, T>) {
        if (out)
            *out = value;
        return true;
    } else {
        return false;
    }
}

template <class T>
class AAX_CParameterValue : public AAX_IParameterValue {
public:
    AAX_CParameterValue(AAX_CParamID id, T value) : _id(id), _value(value) {}
    AAX_CParameterValue* Clone() const override { return new AAX_CParameterValue(*this); }
    AAX_CParamID Identifier() const override { return _id; }
    bool GetValueAsBool(bool* value) const override { return aax_get_typed(_value, value); }
    bool GetValueAsInt32(std::int32_t* value) const override { return aax_get_typed(_value, value); }
    bool GetValueAsFloat(float* value) const override { return aax_get_typed(_value, value); }
    bool GetValueAsDouble(double* value) const override { return aax_get_typed(_value, value); }

private:
    AAX_CParamID _id;
    T _value;
};

class AAX_IParameter {
public:
    virtual ~AAX_IParameter() = default;

    virtual AAX_IParameterValue* CloneValue() const = 0;
    virtual AAX_CParamID Identifier() const = 0;
    virtual const char* Name() const = 0;
    virtual void AddShortenedName(const char* name) = 0;
    /// The shortest name that fits max_chars characters; the full name when none is shorter.
    virtual std::string ShortenedName(std::size_t max_chars) const = 0;
    virtual bool Automatable() const = 0;

    virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
    virtual void Touch() = 0;
    virtual void Release() = 0;
    /// Asks for the value through the automation delegate (directly without one).
    virtual void SetNormalizedValue(double normalized) = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetToDefaultValue() = 0;
    /// [kit] Stores the value that the host set; a position that is not a number is ignored.
    virtual void UpdateNormalizedValue(double normalized) = 0;

    virtual void SetNumberOfSteps(std::uint32_t steps) = 0;
    virtual std::uint32_t GetNumberOfSteps() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual AAX_EParameterType GetType() const = 0;

    virtual bool GetValueString(std::string* text) const = 0;
    virtual bool GetNormalizedValueFromString(const std::string& text, double* normalized) const = 0;

    // Typed access succeeds only for the parameter's own value type; a setter asks like SetNormalizedValue.
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual bool GetValueAsInt32(std::int32_t* value) const = 0;
    virtual bool GetValueAsFloat(float* value) const = 0;
    virtual bool GetValueAsDouble(double* value) const = 0;
    virtual bool SetValueWithBool(bool value) = 0;
    virtual bool SetValueWithInt32(std::int32_t value) = 0;
    virtual bool SetValueWithFloat(float value) = 0;
    virtual bool SetValueWithDouble(double value) = 0;
};

template <class T>
class AAX_CParameter : public AAX_IParameter {
public:
    AAX_CParameter(AAX_CParamID id, const char* name, T default_value, const AAX_ITaperDelegate<T>& taper,
                   const AAX_IDisplayDelegate<T>& display, bool automatable)
        : _id(id ? id : ""), _name(name ? name : ""), _taper(taper.Clone()), _display(display.Clone()),
          _default(taper.ConstrainRealValue(default_value)), _value(_default), _automatable(automatable) {}

    AAX_IParameterValue* CloneValue() const override {
        return new AAX_CParameterValue<T>(_id.c_str(), _value);
    }
    AAX_CParamID Identifier() const override { return _id.c_str(); }
    const char* Name() const override { return _name.c_str(); }
    void AddShortenedName(const char* name) override {
        if (name)
            _short_names.emplace_back(name);
    }
    std::string ShortenedName(std::size_t max_chars) const override {
        const std::string* best = &_name;
        for (const std::string& s : _short_names)
            if (s.size() <= max_chars && (best->size() > max_chars || s.size() > best->size()))
                best = &s;
        return *best;
    }
    bool Automatable() const override { return _automatable; }

    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override { _automation = delegate; }
    void Touch() override {
        if (_automation)
            _automation->PostTouchRequest(Identifier());
    }
    void Release() override {
        if (_automation)
            _automation->PostReleaseRequest(Identifier());
    }
    void SetNormalizedValue(double normalized) override {
        if (_automation)
            _automation->PostSetValueRequest(Identifier(), normalized);
        else
            UpdateNormalizedValue(normalized);
    }
    double GetNormalizedValue() const override { return _taper->RealToNormalized(_value); }
    double GetNormalizedDefaultValue() const override { return _taper->RealToNormalized(_default); }
    void SetToDefaultValue() override { SetNormalizedValue(GetNormalizedDefaultValue()); }
    void UpdateNormalizedValue(double normalized) override {
        if (std::isnan(normalized))
            return;
        _value = _taper->ConstrainRealValue(_taper->NormalizedToReal(normalized));
    }

    void SetNumberOfSteps(std::uint32_t steps) override { _steps = steps; }
    std::uint32_t GetNumberOfSteps() const override { return _steps; }
    void SetType(AAX_EParameterType type) override { _type = type; }
    AAX_EParameterType GetType() const override { return _type; }

    bool GetValueString(std::string* text) const override {
        return text && _display->ValueToString(_value, text);
    }
    bool GetNormalizedValueFromString(const std::string& text, double* normalized) const override {
        T value{};
        if (!normalized || !_display->StringToValue(text, &value))
            return false;
        *normalized = _taper->RealToNormalized(_taper->ConstrainRealValue(value));
        return true;
    }

    bool GetValueAsBool(bool* value) const override { return aax_get_typed(_value, value); }
    bool GetValueAsInt32(std::int32_t* value) const override { return aax_get_typed(_value, value); }
    bool GetValueAsFloat(float* value) const override { return aax_get_typed(_value, value); }
    bool GetValueAsDouble(double* value) const override { return aax_get_typed(_value, value); }
    bool SetValueWithBool(bool value) override { return _set(value); }
    bool SetValueWithInt32(std::int32_t value) override { return _set(value); }
    bool SetValueWithFloat(float value) override { return _set(value); }
    bool SetValueWithDouble(double value) override { return _set(value); }

private:
    template <class U>
    bool _set(U value) {
        if constexpr (std::is_same_v<U, T>) {
            SetNormalizedValue(_taper->RealToNormalized(_taper->ConstrainRealValue(value)));
            return true;
        } else {
            (void)value;
            return false;
        }
    }

    std::string _id;
    std::string _name;
    std::vector<std::string> _short_names;
    std::unique_ptr<AAX_ITaperDelegate<T>> _taper;
    std::unique_ptr<AAX_IDisplayDelegate<T>> _display;
    T _default;
    T _value;
    bool _automatable;
    std::uint32_t _steps = 2;
    AAX_EParameterType _type = AAX_eParameterType_Continuous;
    AAX_IAutomationDelegate* _automation = nullptr;
};
