#pragma once
// Parameters described as data: kinds, units, curves, the tree of groups and the meters.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace moxa {

/// Selects the text format and the accepted unit suffix of a value.
enum class Param_unit : std::int32_t {
    none = 0,
    percent = 1,
    decibel = 2,
    hertz = 3,
    milliseconds = 4,
    degrees = 5
};

struct Linear_curve {};
/// Needs min and max above 0.
struct Log_curve {};
struct Power_curve {
    double exponent = 1.0;
};
/// `mid` is the share of the range reached at the centre of travel; bipolar mirrors the lower half.
struct Skew_curve {
    double mid = 0.5;
    bool bipolar = false;
};
/// Pairs of (plain value, normalized position), ascending in both; the ends (min, 0) and (max, 1) are
/// implied.
struct Breakpoint_curve {
    std::vector<std::pair<double, double>> points;
};

/// Maps the normalized position of a real range to its plain value. Neither direction clamps.
struct Range_curve {
    std::variant<Linear_curve, Log_curve, Power_curve, Skew_curve, Breakpoint_curve> shape{};

    double to_plain(double normalized, double min, double max) const;
    double to_normalized(double plain, double min, double max) const;
};

struct Toggle {
    bool default_value = false;
};
/// At least two choices; the texts are static.
struct Choice_list {
    std::vector<const char*> choices;
    std::size_t default_value = 0;
};
/// The unit only names the host's unit; the value text shows a bare integer.
struct Int_range {
    std::int32_t min = 0;
    std::int32_t default_value = 0;
    std::int32_t max = 1;
    Param_unit unit = Param_unit::none;
};
struct Fixed_range {
    double min = 0.0;
    double default_value = 0.0;
    double max = 1.0;
    double step = 1.0;
    Param_unit unit = Param_unit::none;
};
struct Real_range {
    double min = 0.0;
    double default_value = 0.0;
    double max = 1.0;
    Param_unit unit = Param_unit::none;
    Range_curve curve{};
};

/// The alternatives keep their index order: 0 toggle, 1 choice list, 2 int range, 3 fixed range, 4 real
/// range.
using Param_kind = std::variant<Toggle, Choice_list, Int_range, Fixed_range, Real_range>;

/// Any role other than `automatable` hides the parameter from automation.
enum class Param_role : std::int32_t { automatable = 0, not_stored = 3 };

/// One parameter. The id is also the parameter's index into `params_by_id`.
struct Param_spec {
    std::uint32_t id = 0;
    const char* key = "";
    const char* name = "";
    const char* short_name = "";
    Param_kind kind{};
    Param_role role = Param_role::automatable;
};

struct Param_node;

/// A group with a non-empty name becomes a unit in hosts that have them; an empty name only contains.
struct Param_group {
    const char* name = "";
    std::vector<Param_node> children;
};

/// The parameter tree: a group (index 0) or a parameter (index 1).
struct Param_node {
    std::variant<Param_group, Param_spec> item{};
};

/// The leaves of the tree in depth-first order.
std::vector<Param_spec> flatten_params(const Param_node& tree);
/// A copy sorted by ascending id.
std::vector<Param_spec> sort_params_by_id(std::vector<Param_spec> params);

/// The spaces a value can be expressed in; codes other than control and normalized read as plain.
enum class Value_space : std::int32_t { plain = 0, control = 1, normalized = 2 };

/// Toggle 1 or 0, the default index of a choice, else the default number.
double plain_default(const Param_spec& spec);
/// The plain default through `to_normalized`, unclamped.
double default_normalized(const Param_spec& spec);
/// The control value: normalized for toggles and real ranges, plain for the stepped kinds.
double control_default(const Param_spec& spec);
double default_in(Value_space space, const Param_spec& spec);

} // namespace moxa
