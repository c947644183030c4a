#pragma once
// "--set NAME=VALUE": finding the parameter by title or identifier and turning a plain value or a
// value text into the normalised value the effect receives.

#include "tools/hostkit/PluginSession.h"

#include <string>
#include <string_view>

namespace cindermill::hostkit {

struct ParameterAssignment {
    std::string name;
    std::string value;
};

/// Splits "NAME=VALUE" at the first '='; false when there is none or either side is empty.
bool ParseAssignment(std::string_view text, ParameterAssignment& assignment);

struct ResolvedChange {
    vst3::ParamID id = 0;
    std::string title;
    double normalized = 0.0;
    /// The value as the effect will show it, with the unit.
    std::string valueText;
};

/// Finds the parameter: an identifier (decimal, or hexadecimal with 0x) or a title, compared without
/// regard to case. A title shared by several parameters means the effect's own parameter rather than
/// the host bypass or the program change, which stay reachable by identifier.
const ParameterDescription* FindParameter(const PluginSession& session, std::string_view name);

/// Resolves an assignment. The value is a plain number, optionally followed by the parameter's own unit
/// (any case, with or without a blank: "-3", "-3dB", "-3 db"), one of its value texts ("on", "off"),
/// or, for a parameter of numbered choices without a unit (a mode 0 to 3), a letter (A to D). Anything
/// else (another unit, a decimal comma, a hexadecimal number) and any number outside the parameter's
/// range is refused with a reason that names the range; nothing is clamped.
bool ResolveAssignment(const PluginSession& session, const ParameterAssignment& assignment,
                       ResolvedChange& change, std::string& error);

} // namespace cindermill::hostkit
