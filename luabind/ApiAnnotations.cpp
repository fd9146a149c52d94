#include "luabind/ApiAnnotations.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace luabind {
namespace {

constexpr std::array<std::string_view, 21> kKeywords = {
    "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto", "if",
    "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until"};

// A usable Lua name for a parameter: its documented name, else its position.
std::string ParamName(const ApiParam& param, std::size_t index) {
    if (param.name.empty() || param.name == "...") {
        return param.name == "..." ? "..." : "arg" + std::to_string(index + 1);
    }
    if (std::find(kKeywords.begin(), kKeywords.end(), param.name) != kKeywords.end()) {
        return param.name + "_";
    }
    return param.name;
}

std::string Results(const ApiSignature& signature) {
    std::string out;
    for (const ApiType& result : signature.results) {
        out += (out.empty() ? "" : ", ") + result.Name();
    }
    return out;
}

// fun(self: C, a: T, b?: U): R
std::string FunType(const ApiEntry& entry, const ApiSignature& signature) {
    std::string out = "fun(";
    bool first = true;
    if (!entry.isStatic && entry.kind == ApiKind::Method) {
        out += "self: " + entry.className;
        first = false;
    }
    for (std::size_t index = 0; index < signature.params.size(); ++index) {
        const ApiParam& param = signature.params[index];
        out += (first ? "" : ", ") + ParamName(param, index) + (param.optional ? "?" : "") + ": " +
               param.type.Name();
        first = false;
    }
    out += ")";
    const std::string results = Results(signature);
    if (!results.empty()) {
        out += ": " + results;
    }
    return out;
}

std::string Comment(const std::string& text) {
    return text.empty() ? std::string() : "---" + text + "\n";
}

void Function(std::string& out, const ApiEntry& entry, const std::string& name) {
    const ApiSignature& main = entry.signatures.front();
    out += Comment(entry.description);
    for (std::size_t index = 0; index < main.params.size(); ++index) {
        const ApiParam& param = main.params[index];
        const std::string paramName = ParamName(param, index);
        out += "---@param " + paramName + (param.optional && paramName != "..." ? "?" : "") + " " +
               param.type.Name() + "\n";
    }
    for (const ApiType& result : main.results) {
        out += "---@return " + result.Name() + "\n";
    }
    for (std::size_t index = 1; index < entry.signatures.size(); ++index) {
        out += "---@overload " + FunType(entry, entry.signatures[index]) + "\n";
    }
    std::string params;
    for (std::size_t index = 0; index < main.params.size(); ++index) {
        params += (index == 0 ? "" : ", ") + ParamName(main.params[index], index);
    }
    out += "function " + name + "(" + params + ") end\n\n";
}

}  // namespace

std::string ApiAnnotations(const Registry& registry) {
    std::string out =
        "---@meta\n"
        "-- Generated from the binding registration; do not edit by hand (see docs/lua-api.md).\n"
        "-- Add this file's directory to your Lua language server's workspace library.\n\n";
    for (const ApiEntry& cls : registry.Entries()) {
        if (!cls.member.empty()) {
            continue;
        }
        out += Comment(cls.description);
        out += "---@class " + cls.className + (cls.baseClass.empty() ? "" : " : " + cls.baseClass) + "\n";
        const std::vector<ApiEntry> members = registry.Members(cls.className);
        for (const ApiEntry& member : members) {
            if (member.kind == ApiKind::Method) {
                continue;
            }
            std::string note = member.description;
            if (member.access == ApiAccess::ReadOnly) {
                note += note.empty() ? "(read-only)" : " (read-only)";
            } else if (member.access == ApiAccess::WriteOnly) {
                note += note.empty() ? "(write-only)" : " (write-only)";
            }
            out += "---@field " + member.member + " " + member.valueType.Name() +
                   (note.empty() ? "" : " " + note) + "\n";
        }
        out += cls.className + " = {}\n\n";
        if (!cls.signatures.empty()) {
            ApiEntry constructor = cls;
            constructor.kind = ApiKind::Method;
            constructor.isStatic = true;
            Function(out, constructor, cls.className + ".New");
        }
        for (const ApiEntry& member : members) {
            if (member.kind == ApiKind::Method && !member.signatures.empty()) {
                Function(out, member, cls.className + (member.isStatic ? "." : ":") + member.member);
            }
        }
    }
    return out;
}

}  // namespace luabind
