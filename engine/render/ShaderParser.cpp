/*
 * Turns the text of a shader file into a Shader::Definition. SplitSections cuts the text into a
 * JSON header and named source sections; the header is then read by small parsers for properties,
 * queue and passes, and each pass picks its sources from the sections by name. These helpers
 * report a bad value by throwing Failure, which ParseShaderFile turns into an error message. File
 * line numbers travel with the sections so that #line directives can point back to the file.
 */
#include "engine/render/ShaderParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/JsonText.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Each line of the text ends in a newline, so texts can be joined without running two lines
// together.
struct Section {
    std::string text;
    int firstLine = 1;  // the file line of the section's first source line
};

// Holds the message without the file's name, which ParseShaderFile puts in front. It does not
// derive from std::exception, so the catch of std::logic_error in ParseQueue lets it through.
struct Failure {
    std::string message;
};

// Finds the table entry for a JSON string, matching case exactly. A value that is not a string
// ends in the same failure as an unknown name. For a cull of "back" the message begins "pass 0
// cull must be one of Off, Front, Back".
template <typename Enum, std::size_t N>
Enum Lookup(const std::array<std::pair<const char*, Enum>, N>& table, const Json& value,
            const std::string& what) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        for (const auto& [name, entry] : table) {
            if (text == name) {
                return entry;
            }
        }
    }
    std::string valid;
    for (const auto& [name, entry] : table) {
        valid += valid.empty() ? name : std::string(", ") + name;
    }
    throw Failure{what + " must be one of " + valid + ", not " + JsonExcerpt(value)};
}

// The names are what files write, and their order is the order Lookup lists them in. Keep the
// array size equal to the number of rows: std::array would pad a larger one with null names, which
// Lookup would then compare against.
constexpr std::array<std::pair<const char*, gl::BlendFactor>, 10> kBlendFactors = {{
    {"Zero", gl::BlendFactor::Zero},
    {"One", gl::BlendFactor::One},
    {"SrcColor", gl::BlendFactor::SrcColor},
    {"OneMinusSrcColor", gl::BlendFactor::OneMinusSrcColor},
    {"SrcAlpha", gl::BlendFactor::SrcAlpha},
    {"OneMinusSrcAlpha", gl::BlendFactor::OneMinusSrcAlpha},
    {"DstColor", gl::BlendFactor::DstColor},
    {"OneMinusDstColor", gl::BlendFactor::OneMinusDstColor},
    {"DstAlpha", gl::BlendFactor::DstAlpha},
    {"OneMinusDstAlpha", gl::BlendFactor::OneMinusDstAlpha},
}};

// Shared by zTest and the stencil's comp. Some names are shorter than their enumerators, such as
// LEqual for LessEqual.
constexpr std::array<std::pair<const char*, gl::CompareFunction>, 8> kCompares = {{
    {"Never", gl::CompareFunction::Never},
    {"Less", gl::CompareFunction::Less},
    {"Equal", gl::CompareFunction::Equal},
    {"LEqual", gl::CompareFunction::LessEqual},
    {"Greater", gl::CompareFunction::Greater},
    {"NotEqual", gl::CompareFunction::NotEqual},
    {"GEqual", gl::CompareFunction::GreaterEqual},
    {"Always", gl::CompareFunction::Always},
}};

constexpr std::array<std::pair<const char*, gl::CullMode>, 3> kCullModes = {{
    {"Off", gl::CullMode::Off},
    {"Front", gl::CullMode::Front},
    {"Back", gl::CullMode::Back},
}};

constexpr std::array<std::pair<const char*, gl::StencilOp>, 6> kStencilOps = {{
    {"Keep", gl::StencilOp::Keep},
    {"Zero", gl::StencilOp::Zero},
    {"Replace", gl::StencilOp::Replace},
    {"IncrSat", gl::StencilOp::IncrementSaturate},
    {"DecrSat", gl::StencilOp::DecrementSaturate},
    {"Invert", gl::StencilOp::Invert},
}};

// Unlike the other tables, these names are lower case in the file.
constexpr std::array<std::pair<const char*, ShaderPropertyType>, 6> kPropertyTypes = {{
    {"color", ShaderPropertyType::Color},
    {"vector", ShaderPropertyType::Vector},
    {"float", ShaderPropertyType::Float},
    {"range", ShaderPropertyType::Range},
    {"texture", ShaderPropertyType::Texture},
    {"matrix", ShaderPropertyType::Matrix},
}};

// Base values for ParseQueue, which may add an offset. "AlphaTest+60" gives 2510, which is past
// kRenderQueueOpaqueLast (2500) and so sorts back to front.
constexpr std::array<std::pair<const char*, int>, 5> kQueues = {{
    {"Background", kRenderQueueBackground},
    {"Geometry", kRenderQueueGeometry},
    {"AlphaTest", kRenderQueueAlphaTest},
    {"Transparent", kRenderQueueTransparent},
    {"Overlay", kRenderQueueOverlay},
}};

// Keep this list in step with the message in ParseProperty, which spells the names out.
constexpr std::array<const char*, 4> kTextureDefaults = {"white", "black", "gray", "bump"};

// The comparison is written as a negated <= so that NaN would fail it too. A value of 1e39 is
// refused, though it is a valid JSON number.
float Number(const Json& value, const std::string& what) {
    // A float holds what the GPU reads; a larger number would become infinity on the way there.
    if (!value.is_number() || !(std::fabs(value.get<double>()) <= 3.0e38)) {
        throw Failure{what + " must be a number, not " + JsonExcerpt(value)};
    }
    return value.get<float>();
}

// Shorter arrays are refused rather than padded, so a colour has to spell out its alpha.
glm::vec4 Vector4(const Json& value, const std::string& what) {
    if (!value.is_array() || value.size() != 4) {
        throw Failure{what + " must be an array of 4 numbers, not " + JsonExcerpt(value)};
    }
    return {Number(value[0], what), Number(value[1], what), Number(value[2], what), Number(value[3], what)};
}

// Refuses fields the parser does not read, so that a slip such as "ztest" for "zTest" is reported
// instead of quietly leaving the default. A new field has to be added to its caller's list as well
// as to the code that reads it.
void CheckKeys(const Json& object, std::initializer_list<const char*> known, const std::string& what) {
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* name : known) {
            found = found || key == name;
        }
        if (!found) {
            throw Failure{what + " has an unknown field \"" + key + "\""};
        }
    }
}

// Messages name the property by its index until its name has been read, and by name after that.
// The entry is const, and operator[] on a const JSON object requires the key to exist, hence the
// contains checks first.
Shader::Property ParseProperty(const Json& entry, std::size_t index) {
    const std::string what = "property " + std::to_string(index);
    if (!entry.is_object()) {
        throw Failure{what + " must be an object"};
    }
    CheckKeys(entry, {"name", "type", "default", "range"}, what);
    Shader::Property property;
    if (!entry.contains("name") || !entry["name"].is_string() ||
        entry["name"].get_ref<const std::string&>().empty()) {
        throw Failure{what + " needs a non-empty \"name\""};
    }
    property.name = entry["name"];
    const std::string named = "property \"" + property.name + "\"";
    // A missing type becomes null, which Lookup refuses, so the type is required.
    property.type = Lookup(kPropertyTypes, entry.value("type", Json()), named + " type");
    // Null stands for "not given", so writing "default": null is the same as leaving it out.
    const Json fallback = entry.value("default", Json());
    switch (property.type) {
        case ShaderPropertyType::Color:
        case ShaderPropertyType::Vector:
            // Without a default, a colour is (1, 1, 1, 1) and a vector is all zeros.
            property.defaultValue = fallback.is_null()
                                        ? glm::vec4(property.type == ShaderPropertyType::Color ? 1.0f : 0.0f)
                                        : Vector4(fallback, named + " default");
            break;
        case ShaderPropertyType::Range:
            // Without limits of its own, the property keeps the 0..1 from Shader::Property.
            if (entry.contains("range")) {
                const Json& range = entry["range"];
                if (!range.is_array() || range.size() != 2) {
                    throw Failure{named + " range must be [min, max]"};
                }
                property.range = {Number(range[0], named + " range"), Number(range[1], named + " range")};
                // Clamping into a reversed range has no answer; the material inspector and
                // the slider would each pick a different one.
                if (property.range.x > property.range.y) {
                    throw Failure{named + " range must be [min, max] with min <= max"};
                }
            }
            // A range's default is a single number in x, read just like a float's.
            [[fallthrough]];
        case ShaderPropertyType::Float:
            property.defaultValue.x = fallback.is_null() ? 0.0f : Number(fallback, named + " default");
            break;
        case ShaderPropertyType::Texture: {
            property.textureDefault = fallback.is_null()     ? "white"
                                      : fallback.is_string() ? fallback.get<std::string>()
                                                             : "";
            bool known = false;
            for (const char* name : kTextureDefaults) {
                // The name is checked here, so a misspelt default fails on load with the
                // property's name in the message.
                known = known || property.textureDefault == name;
            }
            if (!known) {
                throw Failure{named + " default must be \"white\", \"black\", \"gray\" or \"bump\""};
            }
            break;
        }
        case ShaderPropertyType::Matrix:
            break;
    }
    return property;
}

// Builds the channel bits from letters in whatever order: "RGB" and "BGR" give the same mask, with
// alpha not written.
std::uint8_t ColorMask(const Json& value) {
    if (!value.is_string()) {
        throw Failure{"colorMask must be a string such as \"RGBA\" or \"0\""};
    }
    const std::string& text = value.get_ref<const std::string&>();
    // Tested ahead of the loop, where the character '0' would be refused as an unknown channel.
    if (text == "0") {
        return 0;
    }
    std::uint8_t mask = 0;
    for (char c : text) {
        const std::uint8_t bit = c == 'R'   ? gl::kWriteR
                                 : c == 'G' ? gl::kWriteG
                                 : c == 'B' ? gl::kWriteB
                                 : c == 'A' ? gl::kWriteA
                                            : 0;
        // A zero bit means an unknown letter; a bit already in the mask means a repeat, as in
        // "RGR".
        if (bit == 0 || (mask & bit) != 0) {
            throw Failure{"colorMask \"" + text + "\" must list R, G, B and A at most once each"};
        }
        mask |= bit;
    }
    return mask;
}

// With two factors, alpha blends like colour: ["SrcAlpha", "OneMinusSrcAlpha"] sets srcAlpha to
// SrcAlpha and dstAlpha to OneMinusSrcAlpha. Four factors set alpha on its own. "Off" only clears
// the flag and leaves the factors as they were.
void ParseBlend(const Json& value, gl::RenderState& state) {
    if (value.is_string() && value.get_ref<const std::string&>() == "Off") {
        state.blend = false;
        return;
    }
    if (!value.is_array() || (value.size() != 2 && value.size() != 4)) {
        throw Failure{"blend must be \"Off\", [src, dst] or [src, dst, srcAlpha, dstAlpha]"};
    }
    state.blend = true;
    state.srcColor = Lookup(kBlendFactors, value[0], "blend factor");
    state.dstColor = Lookup(kBlendFactors, value[1], "blend factor");
    // The colour factors must be set by now, as the short form copies them.
    state.srcAlpha = value.size() == 4 ? Lookup(kBlendFactors, value[2], "blend factor") : state.srcColor;
    state.dstAlpha = value.size() == 4 ? Lookup(kBlendFactors, value[3], "blend factor") : state.dstColor;
}

// The presence of the object turns the stencil test on. An empty one gets comparison Always, Keep
// for the three operations, reference 0 and full masks.
void ParseStencil(const Json& value, gl::StencilState& stencil) {
    if (!value.is_object()) {
        throw Failure{"stencil must be an object"};
    }
    CheckKeys(value, {"ref", "readMask", "writeMask", "comp", "pass", "fail", "zFail"}, "stencil");
    stencil.enabled = true;
    auto byte = [&](const char* key, std::uint8_t fallback) -> std::uint8_t {
        if (!value.contains(key)) {
            return fallback;
        }
        const float number = Number(value[key], std::string("stencil ") + key);
        // The check has to come before the cast, because converting a float outside the target's
        // range to an integer is undefined.
        if (number < 0.0f || number > 255.0f) {
            throw Failure{std::string("stencil ") + key + " must be 0..255"};
        }
        // A fraction is cut off, so 1.7 becomes 1.
        return static_cast<std::uint8_t>(number);
    };
    stencil.reference = byte("ref", 0);
    stencil.readMask = byte("readMask", 0xff);
    stencil.writeMask = byte("writeMask", 0xff);
    stencil.compare = value.contains("comp") ? Lookup(kCompares, value["comp"], "stencil comp")
                                             : gl::CompareFunction::Always;
    stencil.pass =
        value.contains("pass") ? Lookup(kStencilOps, value["pass"], "stencil pass") : gl::StencilOp::Keep;
    stencil.fail =
        value.contains("fail") ? Lookup(kStencilOps, value["fail"], "stencil fail") : gl::StencilOp::Keep;
    stencil.depthFail =
        value.contains("zFail") ? Lookup(kStencilOps, value["zFail"], "stencil zFail") : gl::StencilOp::Keep;
}

// The returned reference points into `sections`, so the map must outlive its use.
const Section& SectionNamed(const std::map<std::string, Section>& sections, const Json& pass, const char* key,
                            const std::string& what) {
    if (!pass.contains(key) || !pass[key].is_string()) {
        throw Failure{what + " needs \"" + key + "\": the name of a source section"};
    }
    const std::string& name = pass[key].get_ref<const std::string&>();
    auto it = sections.find(name);
    if (it == sections.end()) {
        throw Failure{what + " names the " + key + " section \"" + name + "\", which the file does not have"};
    }
    return it->second;
}

// Fields left out keep the values a default gl::RenderState has; vertex and fragment are required,
// and the name is optional.
Shader::Pass ParsePass(const Json& entry, std::size_t index, const std::map<std::string, Section>& sections) {
    const std::string what = "pass " + std::to_string(index);
    if (!entry.is_object()) {
        throw Failure{what + " must be an object"};
    }
    CheckKeys(entry,
              {"name", "vertex", "fragment", "blend", "zTest", "zWrite", "cull", "colorMask", "stencil"},
              what);
    Shader::Pass pass;
    if (entry.contains("name")) {
        if (!entry["name"].is_string()) {
            throw Failure{what + " name must be a string"};
        }
        pass.name = entry["name"];
    }
    const Section& vertex = SectionNamed(sections, entry, "vertex", what);
    const Section& fragment = SectionNamed(sections, entry, "fragment", what);
    // The texts are copied, so several passes can name the same section and each can get its own
    // prefix later.
    pass.vertexSource = vertex.text;
    pass.vertexLine = vertex.firstLine;
    pass.fragmentSource = fragment.text;
    pass.fragmentLine = fragment.firstLine;
    if (entry.contains("blend")) {
        ParseBlend(entry["blend"], pass.state);
    }
    if (entry.contains("zTest")) {
        pass.state.depthTest = Lookup(kCompares, entry["zTest"], what + " zTest");
    }
    if (entry.contains("zWrite")) {
        // Only a JSON boolean is taken; 0 and 1 are refused.
        if (!entry["zWrite"].is_boolean()) {
            throw Failure{what + " zWrite must be true or false"};
        }
        pass.state.depthWrite = entry["zWrite"];
    }
    if (entry.contains("cull")) {
        pass.state.cull = Lookup(kCullModes, entry["cull"], what + " cull");
    }
    if (entry.contains("colorMask")) {
        pass.state.colorMask = ColorMask(entry["colorMask"]);
    }
    if (entry.contains("stencil")) {
        ParseStencil(entry["stencil"], pass.state.stencil);
    }
    return pass;
}

// Accepts a whole number, a queue name, or a name with a signed offset. A number with a fraction
// part, even 2000.0, is not an integer to the JSON library and ends in the last failure.
int ParseQueue(const Json& value) {
    if (value.is_number_integer()) {
        // Read wide: a narrowing read would take 4294967396 for 100.
        const long long queue =
            value.is_number_unsigned()
                ? static_cast<long long>(std::min<std::uint64_t>(value.get<std::uint64_t>(), 5001))
                : value.get<long long>();
        // Unsigned values were capped at 5001, the first number out of range, because a very large
        // one could turn negative in a long long and mislead the check. So 4294967396 arrives as
        // 5001 and is refused.
        if (queue < 0 || queue > 5000) {
            throw Failure{"queue must be within 0..5000"};
        }
        return static_cast<int>(queue);
    }
    if (value.is_string()) {
        // "Transparent+10" and the like.
        const std::string& text = value.get_ref<const std::string&>();
        // Without a sign this is npos, and substr(0, npos) below takes the whole text. In
        // "Transparent+10" it is 11, which leaves the base "Transparent" and the offset "+10", for
        // a queue of 3000 + 10 = 3010.
        const auto sign = text.find_first_of("+-");
        // Wrapped as JSON because Lookup takes such a value and quotes it in its message.
        const Json base = text.substr(0, sign);
        long long queue = Lookup(kQueues, base, "queue");
        if (sign != std::string::npos) {
            try {
                std::size_t used = 0;
                const int offset = std::stoi(text.substr(sign), &used);
                // std::stoi stops at the first character that does not fit, so the count shows
                // leftovers: for "+1x" it uses 2 of 3 characters and the offset is refused.
                if (used != text.size() - sign) {
                    throw Failure{"queue " + JsonExcerpt(value) + " has a bad offset"};
                }
                // The sum is a long long, so even the largest int offset cannot overflow before
                // the range check.
                queue += offset;
            } catch (const std::logic_error&) {
                throw Failure{"queue " + JsonExcerpt(value) + " has a bad offset"};
            }
        }
        // An offset reaching past the queues would sort the shader before the background or
        // after every overlay, where nothing can be drawn in order with it.
        if (queue < 0 || queue > 5000) {
            throw Failure{"queue " + JsonExcerpt(value) + " must be within 0..5000"};
        }
        return static_cast<int>(queue);
    }
    throw Failure{"queue must be a number or a queue name"};
}

// Splits the text into the header and the named sections.
void SplitSections(std::string_view text, std::string& header, std::map<std::string, Section>& sections) {
    // Points at the text that lines go to: the header at first, then the latest section. It stays
    // valid as sections are added, because std::map does not move its elements.
    std::string* current = &header;
    int line = 1;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        // The final line may lack a newline; it is still handled before the loop ends.
        const bool last = end == std::string_view::npos;
        std::string_view content = text.substr(start, last ? std::string_view::npos : end - start);
        // A marker must start its line and have the space after the dashes. Other lines, "---"
        // alone included, belong to the current text.
        if (content.starts_with("--- ")) {
            std::string name(content.substr(4));
            // Drops trailing spaces and the carriage return that Windows line endings leave, so
            // the name matches what the passes write.
            while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) {
                name.pop_back();
            }
            if (name.empty()) {
                throw Failure{"line " + std::to_string(line) + ": a section needs a name after \"--- \""};
            }
            // try_emplace leaves an existing section untouched and reports it, which is how a
            // repeated name is caught.
            auto [it, inserted] = sections.try_emplace(name);
            if (!inserted) {
                throw Failure{"line " + std::to_string(line) + ": section \"" + name + "\" appears twice"};
            }
            it->second.firstLine = line + 1;
            current = &it->second.text;
        } else {
            current->append(content);
            // The search cut the newline off; putting it back keeps the line count equal to the
            // file's.
            current->push_back('\n');
        }
        if (last) {
            break;
        }
        start = end + 1;
        ++line;
    }
}

}  // namespace

// Returns false and sets `error` on a Failure, with `out` left as it was; on success `error` is
// not touched.
bool ParseShaderFile(std::string_view text, std::string_view sourceName, Shader::Definition& out,
                     std::string& error) {
    try {
        std::string headerText;
        std::map<std::string, Section> sections;
        // This must come first: the JSON parser gets only the text ahead of the first marker, and
        // passes need the full set of sections.
        SplitSections(text, headerText, sections);
        Json header;
        std::string problem;
        if (!ParseJson(headerText, header, problem)) {
            throw Failure{"the header is not valid JSON: " + problem};
        }
        if (!header.is_object()) {
            throw Failure{"the header must be a JSON object"};
        }
        CheckKeys(header, {"name", "queue", "properties", "keywords", "passes"}, "the header");
        Shader::Definition definition;
        if (!header.contains("name") || !header["name"].is_string() ||
            header["name"].get_ref<const std::string&>().empty()) {
            throw Failure{"the header needs a non-empty \"name\""};
        }
        definition.name = header["name"];
        definition.source = std::string(sourceName);
        if (header.contains("queue")) {
            definition.renderQueue = ParseQueue(header["queue"]);
        }
        // A missing list counts as an empty one, so properties are optional, as keywords are
        // below.
        const Json properties = header.value("properties", Json::array());
        if (!properties.is_array()) {
            throw Failure{"properties must be an array"};
        }
        for (std::size_t i = 0; i < properties.size(); ++i) {
            Shader::Property property = ParseProperty(properties[i], i);
            // Materials find a property by name: a second declaration would be unreachable, and
            // with another type it would leave the first's default unclear.
            for (const Shader::Property& earlier : definition.properties) {
                if (earlier.name == property.name) {
                    throw Failure{"property " + std::to_string(i) + " declares \"" + property.name +
                                  "\" a second time"};
                }
            }
            definition.properties.push_back(std::move(property));
        }
        const Json keywords = header.value("keywords", Json::array());
        if (!keywords.is_array()) {
            throw Failure{"keywords must be an array of names"};
        }
        for (const Json& keyword : keywords) {
            if (!keyword.is_string() || keyword.get_ref<const std::string&>().empty()) {
                throw Failure{"keywords must be an array of names"};
            }
            definition.keywords.push_back(keyword);
        }
        // The fallback here is null rather than an empty array; it fails the array test, so a
        // missing list and a wrong type share one message.
        const Json passes = header.value("passes", Json());
        if (!passes.is_array() || passes.empty()) {
            throw Failure{"the header needs \"passes\": an array of at least one pass"};
        }
        // Optional: without a section of this name, the stage sources stay as they are.
        auto common = sections.find("common");
        for (std::size_t i = 0; i < passes.size(); ++i) {
            Shader::Pass pass = ParsePass(passes[i], i, sections);
            if (common != sections.end()) {
                // The common code goes first under its own #line, and the stage's #line follows.
                const std::string prefix =
                    "#line " + std::to_string(common->second.firstLine) + "\n" + common->second.text;
                pass.vertexSource =
                    prefix + "#line " + std::to_string(pass.vertexLine) + "\n" + pass.vertexSource;
                pass.fragmentSource =
                    prefix + "#line " + std::to_string(pass.fragmentLine) + "\n" + pass.fragmentSource;
                // The directives now carry the line numbers, so the start lines are cleared, which
                // has to wait until both were used above.
                pass.vertexLine = 0;
                pass.fragmentLine = 0;
            }
            definition.passes.push_back(std::move(pass));
        }
        // Handed over only after the whole file was accepted, so the caller does not see a
        // half-filled definition.
        out = std::move(definition);
        return true;
    } catch (const Failure& failure) {
        error = std::string(sourceName) + ": " + failure.message;
        return false;
    }
}

}  // namespace engine
