/*
 * Builds the three Turtle files of an LV2 bundle as strings and then writes them into a folder.
 * WriteLv2Bundle drives it: one builder makes the manifest, one the data file and one the presets,
 * and small helpers turn numbers, texts and URIs into Turtle tokens. The stereo and the mono
 * plug-in pass through the same writer with different port plans, so their descriptions differ
 * just where the plans do. Nothing is kept between calls: the text follows from the plug-in, the
 * identity and the file names passed in.
 */
#include "lv2/ILv2Turtle.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace cindermill {

namespace {

// Turtle prefixes hold for one file, so the three builders start with this block. A writer that
// uses a new prefix needs it declared here, or the file no longer parses.
constexpr const char* kPrefixes = R"(@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .
@prefix doap:  <http://usefulinc.com/ns/doap#> .
@prefix foaf:  <http://xmlns.com/foaf/0.1/> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix opts:  <http://lv2plug.in/ns/ext/options#> .
@prefix owl:   <http://www.w3.org/2002/07/owl#> .
@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .
@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .
@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .
@prefix units: <http://lv2plug.in/ns/extensions/units#> .
@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .

)";

// A number as a Turtle literal: the shortest text that reads back as the same double, always with a
// decimal point or an exponent.
std::string Number(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer is ample. to_chars
    // ignores the locale, which could otherwise put a comma in the number, and writes no
    // terminating zero: the string ends at result.ptr.
    char text[64] = {};
    const auto result = std::to_chars(text, text + sizeof(text) - 3, value);
    std::string out(text, result.ptr);
    // 20000 comes out as "20000" and becomes "20000.0", while "0.5" and "1e+20" stay as they are.
    // The value must be finite, since Turtle has no number syntax for infinity or NaN.
    if (out.find_first_of(".e") == std::string::npos) {
        out += ".0";
    }
    return out;
}

// A quoted Turtle string, with a backslash put before quotes and backslashes: 5" becomes "5\"".
// Line breaks pass through unchanged and this short string form does not allow them, so the text
// must be a single line.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Takes full URIs and also bare file names of the bundle, which a reader resolves against the
// location of the Turtle file. Nothing is escaped, so the text must already be a valid URI
// reference.
std::string Uri(std::string_view uri) {
    return "<" + std::string(uri) + ">";
}

// The units term for a parameter's unit text, or null, in which case the port gets no units line.
// The match is exact, including case: "Hz" is found, "hz" is not.
const char* UnitOf(const IParameter& param) {
    const std::string_view unit = param.GetUnitText();
    if (unit == "dB") {
        return "units:db";
    }
    if (unit == "%") {
        return "units:pc";
    }
    if (unit == "Hz") {
        return "units:hz";
    }
    return nullptr;
}

// The labels the identity gives for a parameter, or null without an entry; the first entry for an
// index wins. The pointer leads into identity, so it holds as long as identity is unchanged.
const std::vector<std::string>* ScaleLabels(const ILv2Identity& identity, int paramIndex) {
    for (const auto& [index, labels] : identity.scalePoints) {
        if (index == paramIndex) {
            return &labels;
        }
    }
    return nullptr;
}

// Writes one port block without a separator after it, because the caller puts the commas between
// ports.
void WriteAudioPort(std::ostream& out, const ILv2PortPlan& ports, const ILv2Identity& identity, uint32_t port,
                    bool input, int channel, int channels) {
    out << "    [\n        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << port << " ;\n        lv2:symbol " << Quoted(ports.Symbol(port)) << " ;\n";
    // The group URI is the identity's prefix plus "in" or "out". DataFile declares the groups and
    // WritePlugin names them as main input and output with the same suffixes, so the three places
    // must change together.
    if (channels == 2) {
        out << "        lv2:name "
            << Quoted(std::string(channel == 0 ? "Left" : "Right") + (input ? " In" : " Out"))
            << " ;\n        pg:group " << Uri(identity.groupUri + (input ? "in" : "out")) << " ;\n"
            << "        lv2:designation " << (channel == 0 ? "pg:left" : "pg:right") << " ;\n";
    } else {
        // One channel is called "In" or "Out"; with more than two, the names are counted from 1,
        // so channel 0 of four inputs is "In 1".
        out << "        lv2:name "
            << Quoted(channels == 1 ? std::string(input ? "In" : "Out")
                                    : std::string(input ? "In " : "Out ") + std::to_string(channel + 1))
            << " ;\n";
    }
    out << "    ]";
}

// Writes the block of one parameter's port. Default and range are plain values, not normalized
// ones, because the control port carries the plain value.
void WriteParameterPort(std::ostream& out, const IParameter& param, const ILv2Identity& identity,
                        int paramIndex, uint32_t port, const std::string& symbol, bool optional) {
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " << port << " ;\n"
        << "        lv2:symbol " << Quoted(symbol) << " ;\n        lv2:name " << Quoted(param.Name())
        << " ;\n"
        << "        lv2:default " << Number(param.DefaultValue()) << " ;\n"
        << "        lv2:minimum " << Number(param.Minimum()) << " ;\n"
        << "        lv2:maximum " << Number(param.Maximum()) << " ;\n";
    std::vector<std::string> properties;
    if (param.Kind() == kParamBool) {
        properties = {"lv2:toggled", "lv2:integer"};
    } else if (param.Kind() == kParamInt || param.Kind() == kParamEnum) {
        properties = {"lv2:integer"};
        // The condition looks at the same two sources the scale points below are taken from; a new
        // source of labels has to be added in both places.
        if (ScaleLabels(identity, paramIndex) != nullptr || !param.DisplayTexts().empty()) {
            properties.emplace_back("lv2:enumeration");
        }
    }
    if (!param.CanAutomate()) {
        properties.emplace_back("pprop:notAutomatic");
    }
    // A port added after the first release: a host that does not connect it gets the default.
    if (optional) {
        properties.emplace_back("lv2:connectionOptional");
    }
    // The properties share one predicate, separated by commas: two of them give "lv2:portProperty
    // a , b ;". An empty list must write nothing, as a predicate without an object is a syntax
    // error.
    for (std::size_t k = 0; k < properties.size(); ++k) {
        out << (k == 0 ? "        lv2:portProperty " : " , ") << properties[k];
    }
    if (!properties.empty()) {
        out << " ;\n";
    }
    if (const char* unit = UnitOf(param)) {
        out << "        units:unit " << unit << " ;\n";
    }
    // Scale points: the module's labels, else the parameter's own display texts.
    if (param.Kind() == kParamInt || param.Kind() == kParamEnum) {
        // The module's labels replace the display texts; the two are not mixed. Labels have no
        // values of their own and count up from the minimum in steps of 1: with a minimum of 1,
        // three labels get the values 1, 2 and 3. Display texts bring their own values.
        std::vector<std::pair<double, std::string>> points;
        if (const auto* labels = ScaleLabels(identity, paramIndex)) {
            for (std::size_t k = 0; k < labels->size(); ++k) {
                points.emplace_back(param.Minimum() + static_cast<double>(k), (*labels)[k]);
            }
        } else {
            for (const IDisplayText& text : param.DisplayTexts()) {
                points.emplace_back(text.value, text.text);
            }
        }
        for (std::size_t k = 0; k < points.size(); ++k) {
            out << (k == 0 ? "        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
                << Quoted(points[k].second) << " ; rdf:value " << Number(points[k].first) << " ]";
        }
        if (!points.empty()) {
            out << " ;\n";
        }
    }
    out << "    ]";
}

// The plug-in's description: its features, its ports by the plan, its UI.
void WritePlugin(std::ostream& out, const IEffectLV2& plugin, const ILv2PortPlan& ports,
                 const ILv2Identity& identity, const ILv2BundleFiles& files, const std::string& uri,
                 const std::string& name) {
    // The main groups are declared as stereo groups, so they are named just when both sides have
    // two channels.
    const bool stereo = ports.AudioInputs() == 2 && ports.AudioOutputs() == 2;
    // The whole plug-in is one Turtle subject. Its statements end with a semicolon so that
    // optional ones can be left out, and the port list comes last because the closing full stop
    // follows it. The plug-in class is written after "lv2:", so it must be the bare name of a
    // class in the LV2 core vocabulary.
    out << Uri(uri) << "\n    a lv2:Plugin , lv2:" << identity.pluginClass << " , doap:Project ;\n"
        << "    doap:name " << Quoted(name) << " ;\n"
        << "    doap:maintainer [\n        foaf:name " << Quoted(identity.vendor) << " ;\n"
        << "        foaf:homepage " << Uri(identity.homepage) << " ;\n"
        << "        foaf:mbox " << Uri("mailto:" + identity.email) << " ;\n    ] ;\n"
        << "    lv2:minorVersion " << identity.minorVersion << " ;\n"
        << "    lv2:microVersion " << identity.microVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufsz:boundedBlockLength "
           ";\n"
        << "    opts:supportedOption bufsz:maxBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n";
    if (stereo) {
        out << "    pg:mainInput " << Uri(identity.groupUri + "in") << " ;\n"
            << "    pg:mainOutput " << Uri(identity.groupUri + "out") << " ;\n";
    }
    // Both plug-ins refer to the same UI. An empty binary name also drops the UI's own entries
    // from the data file and the manifest, so no reference is left dangling.
    if (!files.uiBinary.empty()) {
        out << "    ui:ui " << Uri(identity.uiUri) << " ;\n";
    }
    out << "    lv2:port\n";
    bool first = true;
    // Call this before writing a port block: it puts a comma between blocks and none before the
    // first.
    auto next = [&] {
        if (!first) {
            out << " ,\n";
        }
        first = false;
    };
    for (int c = 0; c < ports.AudioInputs(); ++c) {
        next();
        WriteAudioPort(out, ports, identity, ports.AudioInputPort(c), true, c, ports.AudioInputs());
    }
    for (int c = 0; c < ports.AudioOutputs(); ++c) {
        next();
        WriteAudioPort(out, ports, identity, ports.AudioOutputPort(c), false, c, ports.AudioOutputs());
    }
    // Called twice, so the ports appear in index order around the two fixed ones. With two inputs,
    // two outputs and ten first-release parameters, those take ports 4 to 13, "enabled" is 14,
    // "latency" is 15 and the optional ones start at 16.
    auto parameterPorts = [&](bool optional) {
        for (const int paramIndex : ports.ParameterPorts()) {
            const uint32_t port = ports.PortOfParameter(paramIndex);
            if (ports.IsOptionalPort(port) == optional) {
                next();
                // The pointer from GetParam is used unchecked: an index in the plan must name a
                // parameter of this core.
                WriteParameterPort(out, *plugin.Core().GetParam(paramIndex), identity, paramIndex, port,
                                   ports.Symbol(port), optional);
            }
        }
    };
    parameterPorts(false);
    next();
    // In LV2's convention 1 means the plug-in processes and 0 means it is bypassed, so the default
    // of 1 leaves the effect on.
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " << ports.EnabledPort()
        << " ;\n        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
        << "        lv2:designation lv2:enabled ;\n        lv2:portProperty lv2:toggled , lv2:integer ;\n"
        << "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n    ]";
    next();
    // The maximum is the latency the core reports while the bundle is written, so a change to that
    // latency needs the Turtle written again.
    out << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index " << ports.LatencyPort()
        << " ;\n        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n"
        << "        lv2:designation lv2:latency ;\n"
        << "        lv2:portProperty lv2:reportsLatency , lv2:integer , pprop:notOnGUI ;\n"
        << "        units:unit units:frame ;\n        lv2:minimum 0 ;\n        lv2:maximum "
        << plugin.Core().GetLatency() << " ;\n    ]";
    parameterPorts(true);
    // The levels the editor's meters show, reported after every run.
    for (uint32_t port = ports.FirstLevelPort(); port < ports.PortCount(); ++port) {
        next();
        // The label is worked out from the symbol: "in_peak_l" gives "Input peak L" and "out_clip"
        // gives "Output clip". If the symbols of the level ports change, these tests must follow.
        const std::string symbol = ports.Symbol(port);
        const bool clip = symbol.ends_with("_clip");
        std::string label = symbol.starts_with("in_") ? "Input " : "Output ";
        label += clip ? "clip" : (symbol.find("_peak") != std::string::npos ? "peak" : "RMS level");
        if (symbol.ends_with("_l")) {
            label += " L";
        } else if (symbol.ends_with("_r")) {
            label += " R";
        }
        out << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n        lv2:index " << port
            << " ;\n        lv2:symbol " << Quoted(symbol) << " ;\n        lv2:name " << Quoted(label)
            << " ;\n";
        // The clip flag is a toggle. The other levels are linear amplitudes where 1 is full scale,
        // so a maximum of 2 leaves about 6 dB above it.
        if (clip) {
            out << "        lv2:portProperty lv2:toggled , pprop:notOnGUI ;\n        lv2:default 0 ;\n"
                << "        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n    ]";
        } else {
            out << "        lv2:portProperty pprop:notOnGUI ;\n        units:unit units:coef ;\n"
                << "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 2 ;\n    ]";
        }
    }
    out << " .\n\n";
}

// The state property and the port groups come first and are declared once, since both plug-ins
// share them.
std::string DataFile(const IEffectLV2& plugin, const ILv2Identity& identity, const ILv2BundleFiles& files) {
    std::ostringstream out;
    out << kPrefixes;
    out << Uri(identity.stateKey) << "\n    a rdf:Property , owl:DatatypeProperty ;\n"
        << "    rdfs:label " << Quoted(identity.name + " state") << " ;\n"
        << "    rdfs:comment \"The plug-in's settings and its host bypass.\" ;\n"
        << "    rdfs:range atom:Chunk .\n\n";
    out << Uri(identity.groupUri + "in") << "\n    a pg:StereoGroup , pg:InputGroup ;\n"
        << "    lv2:symbol \"in\" ;\n    rdfs:label \"Main Input\" .\n\n"
        << Uri(identity.groupUri + "out") << "\n    a pg:StereoGroup , pg:OutputGroup ;\n"
        << "    lv2:symbol \"out\" ;\n    rdfs:label \"Output\" .\n\n";
    WritePlugin(out, plugin, plugin.Ports(), identity, files, identity.pluginUri, identity.name);
    // The mono plug-in needs its own plan because its indices shift: with one input and one output
    // the parameters start at port 2, with two of each at port 4.
    WritePlugin(out, plugin, IEffectLV2::PortPlanOf(plugin.Core(), 1), identity, files,
                identity.monoPluginUri, identity.name + " Mono");
    if (!files.uiBinary.empty()) {
        out << "\n"
            << Uri(identity.uiUri) << "\n    a ui:X11UI ;\n"
            << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
            << "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
            << "    lv2:extensionData ui:idleInterface .\n";
    }
    return out.str();
}

// Presets address ports by symbol rather than index, so one preset can apply to both plug-ins
// although their port numbers differ.
std::string PresetsFile(const IEffectLV2& plugin, const ILv2Identity& identity) {
    const ILv2PortPlan& ports = plugin.Ports();
    std::ostringstream out;
    out << kPrefixes;
    for (const ILv2Preset& preset : identity.presets) {
        out << Uri(Lv2PresetUri(identity, preset)) << "\n    a pset:Preset ;\n"
            << "    lv2:appliesTo " << Uri(identity.pluginUri) << " , " << Uri(identity.monoPluginUri)
            << " ;\n"
            << "    rdfs:label " << Quoted(preset.label) << " ;\n    lv2:port";
        bool first = true;
        for (const auto& [paramIndex, value] : preset.values) {
            const uint32_t port = ports.PortOfParameter(paramIndex);
            const IParameter* param = plugin.Core().GetParam(paramIndex);
            // Values without a port are skipped before first is cleared, so the commas stay right.
            // A preset needs at least one value with a port, because lv2:port must have an object.
            if (port == ILv2PortPlan::kNoPort || param == nullptr) {
                continue;
            }
            out << (first ? " [\n" : " , [\n") << "        lv2:symbol " << Quoted(ports.Symbol(port))
                << " ;\n        pset:value " << Number(param->AppliedValue(value)) << " ;\n    ]";
            first = false;
        }
        out << " .\n\n";
    }
    return out.str();
}

// A host reads the manifest first and follows rdfs:seeAlso for the details, so this file holds
// just the types, the binaries and what each preset applies to. The two plug-ins share one binary
// and differ by URI.
std::string ManifestFile(const ILv2Identity& identity, const ILv2BundleFiles& files) {
    std::ostringstream out;
    out << kPrefixes;
    for (const std::string& uri : {identity.pluginUri, identity.monoPluginUri}) {
        out << Uri(uri) << "\n    a lv2:Plugin ;\n    lv2:binary " << Uri(files.pluginBinary)
            << " ;\n    rdfs:seeAlso " << Uri(files.data) << " .\n\n";
    }
    if (!files.uiBinary.empty()) {
        out << Uri(identity.uiUri) << "\n    a ui:X11UI ;\n    lv2:binary " << Uri(files.uiBinary)
            << " ;\n    rdfs:seeAlso " << Uri(files.data) << " .\n\n";
    }
    for (const ILv2Preset& preset : identity.presets) {
        // The URI must equal the one in the presets file, or the host finds no values behind the
        // entry; both come from Lv2PresetUri.
        out << Uri(Lv2PresetUri(identity, preset)) << "\n    a pset:Preset ;\n"
            << "    lv2:appliesTo " << Uri(identity.pluginUri) << " , " << Uri(identity.monoPluginUri)
            << " ;\n"
            << "    rdfs:seeAlso " << Uri(files.presets) << " .\n\n";
    }
    return out.str();
}

bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffered text, so the check below also catches a write that fails late,
    // such as on a full disk. A failed open shows up there too; the folder must exist, as the
    // stream does not create it.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

// A label "Warm Bass" ends the URI with "warm_bass". Renaming a preset therefore changes its URI,
// and labels that differ just in case or punctuation would collide.
std::string Lv2PresetUri(const ILv2Identity& identity, const ILv2Preset& preset) {
    return identity.presetUri + ILv2PortPlan::SymbolOfName(preset.label.c_str());
}

bool WriteLv2Bundle(const IEffectLV2& plugin, const ILv2Identity& identity, const ILv2BundleFiles& files,
                    const std::string& folder, std::string& error) {
    // The texts are complete before the first file is opened, so an exception while building them
    // leaves the folder untouched. Writing stops at the first failure, with error naming that
    // file; files written before it stay.
    const std::string manifest = ManifestFile(identity, files);
    const std::string data = DataFile(plugin, identity, files);
    const std::string presets = PresetsFile(plugin, identity);
    return WriteFile(folder + "/manifest.ttl", manifest, error) &&
           WriteFile(folder + "/" + files.data, data, error) &&
           WriteFile(folder + "/" + files.presets, presets, error);
}

} // namespace cindermill
