/*
 * Keeps the record of the script API and renders it as text. Registration works through a cursor:
 * Record finds or adds an entry and points last_ at it, then AddSignature, SetValueType and
 * Describe act on that entry, so they must follow the Record they belong to. Describe parses a
 * small text notation and merges it into the newest overload, collecting mismatches as messages
 * instead of failing. Dump and Markdown walk the entries in the order they were first recorded,
 * and Markdown builds its usage strings through ApiUsage.
 */
#include "luabind/Registry.h"

#include <algorithm>

namespace luabind {

const char* ToString(ApiKind kind) {
    switch (kind) {
        case ApiKind::Class:
            return "class";
        case ApiKind::Method:
            return "method";
        case ApiKind::Property:
            return "property";
        case ApiKind::Constant:
            return "constant";
        case ApiKind::Enum:
            return "enum";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

const char* ToString(ApiAccess access) {
    switch (access) {
        case ApiAccess::None:
            return "";
        case ApiAccess::New:
            return "new";
        case ApiAccess::Method:
            return "method";
        case ApiAccess::ReadOnly:
            return "r";
        case ApiAccess::ReadWrite:
            return "rw";
        case ApiAccess::WriteOnly:
            return "w";
    }
    return "?";
}

// compute wins over text and runs again on each call, so the answer can change once a class gets
// its name. A type with neither reads as "any".
std::string ApiType::Name() const {
    if (compute != nullptr) {
        return compute();
    }
    return text.empty() ? "any" : text;
}

// Class, member and isStatic together identify an entry, so a static and an instance member of one
// name stay apart. The kind is not part of the key, and a repeated call leaves the first kind in
// place.
void Registry::Record(std::string_view className, std::string_view member, ApiKind kind, ApiAccess access,
                      bool isStatic) {
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        ApiEntry& entry = entries_[index];
        if (entry.className == className && entry.member == member && entry.isStatic == isStatic) {
            // A getter recorded as "r" and then a setter recorded as "w" merge into "rw".
            // Otherwise the new access replaces the old one, except None, which changes nothing.
            if (entry.access == ApiAccess::ReadOnly && access == ApiAccess::WriteOnly) {
                entry.access = ApiAccess::ReadWrite;
            } else if (access != ApiAccess::None) {
                entry.access = access;
            }
            // A repeated name also moves the cursor, so the next AddSignature adds its overload to
            // the existing entry.
            last_ = index;
            return;
        }
    }
    entries_.push_back({std::string(className), std::string(member), kind, access, isStatic});
    // An index stays valid when push_back reallocates entries_, where a pointer to the entry would
    // not.
    last_ = entries_.size() - 1;
}

void Registry::AddSignature(ApiSignature signature) {
    // last_ starts at the largest size_t, so a signature that arrives before the first Record is
    // dropped instead of indexing out of range.
    if (last_ < entries_.size()) {
        entries_[last_].signatures.push_back(std::move(signature));
    }
}

void Registry::SetValueType(ApiType type) {
    if (last_ < entries_.size()) {
        entries_[last_].valueType = std::move(type);
    }
}

void Registry::SetBase(std::string_view className, std::string_view baseClass) {
    for (ApiEntry& entry : entries_) {
        // Only the class's own entry, the one with an empty member, holds the base. The class must
        // be recorded first, or the call has no effect; the cursor plays no part here.
        if (entry.className == className && entry.member.empty()) {
            entry.baseClass = std::string(baseClass);
        }
    }
}

namespace {

// Strips spaces only; tabs and newlines stay in the text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The parts are views into the caller's text and must not outlive it. "a, b" gives "a" and "b",
// blank text gives no parts, "a,,b" keeps an empty middle part, and a trailing comma adds none.
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> parts;
    text = Trim(text);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        parts.push_back(Trim(text.substr(0, comma)));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return parts;
}

// "name", "name?", "name: type", "name?: type".
ApiParam ParseParam(std::string_view declared) {
    ApiParam param;
    // For "b?: integer" the name is cut to "b?", the mark is removed and sets optional, and the
    // type text becomes "integer". Without a colon, substr takes the whole text as the name and
    // the type stays empty.
    const std::size_t colon = declared.find(':');
    std::string_view name = Trim(declared.substr(0, colon));
    if (!name.empty() && name.back() == '?') {
        param.optional = true;
        name.remove_suffix(1);
    }
    param.name = std::string(name);
    if (colon != std::string_view::npos) {
        param.type.text = std::string(Trim(declared.substr(colon + 1)));
    }
    return param;
}

}  // namespace

void Registry::Describe(std::string_view params, std::string_view description) {
    if (last_ >= entries_.size()) {
        return;
    }
    ApiEntry& entry = entries_[last_];
    const std::string where = entry.className + (entry.member.empty() ? "" : "." + entry.member);
    // The first description stays with the entry. Later overloads keep theirs in their own
    // signature, where Markdown picks them up.
    if (entry.description.empty()) {
        entry.description = std::string(description);
    }
    std::string_view resultSpec;
    // The results are cut off before the list is split, or they would count as parameters: "a, b
    // -> string" leaves "a, b " and " string".
    if (const std::size_t arrow = params.find("->"); arrow != std::string_view::npos) {
        resultSpec = params.substr(arrow + 2);
        params = params.substr(0, arrow);
    }
    const std::vector<std::string_view> names = SplitList(params);
    // An entry without overloads, such as a property, can take a description but has nowhere to
    // put parameters or results.
    if (entry.signatures.empty()) {
        if (!names.empty() || !Trim(resultSpec).empty()) {
            problems_.push_back(where + ": Doc names parameters, but it has no overload");
        }
        return;
    }
    ApiSignature& signature = entry.signatures.back();
    signature.description = std::string(description);
    // Results given in the text replace those of the C++ type (a finder's component kind).
    if (!Trim(resultSpec).empty()) {
        signature.results.clear();
        for (std::string_view result : SplitList(resultSpec)) {
            // The null compute makes ApiType::Name return the given text.
            signature.results.push_back(ApiType{nullptr, std::string(result)});
        }
    }
    // A raw function has no C++ parameter list to compare with, so the text defines the parameters
    // outright and no count is checked.
    if (signature.raw) {
        signature.params.clear();
        for (std::string_view name : names) {
            signature.params.push_back(ParseParam(name));
        }
        return;
    }
    // On a mismatch the parameters stay as they were, but the description and results set above
    // remain. An empty list counts as zero names, so it is reported for an overload that takes
    // parameters.
    if (names.size() != signature.params.size()) {
        problems_.push_back(where + ": Doc names " + std::to_string(names.size()) +
                            " parameters, the overload has " + std::to_string(signature.params.size()));
        return;
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
        ApiParam parsed = ParseParam(names[index]);
        ApiParam& param = signature.params[index];
        param.name = parsed.name;
        // A parameter already marked optional stays so even when the text omits the "?".
        param.optional = param.optional || parsed.optional;
        if (!parsed.type.text.empty()) {
            // Replacing the whole type also clears compute, which would otherwise take precedence
            // over the text.
            param.type = parsed.type;
        }
    }
}

std::vector<ApiEntry> Registry::Members(std::string_view className) const {
    std::vector<ApiEntry> members;
    for (const ApiEntry& entry : entries_) {
        if (entry.className == className && !entry.member.empty()) {
            members.push_back(entry);
        }
    }
    return members;
}

// Returns the first match whether static or not, or null. An empty member finds the class itself.
// The pointer goes into entries_, so a Record that adds an entry can invalidate it.
const ApiEntry* Registry::Find(std::string_view className, std::string_view member) const {
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const ApiEntry& entry) {
        return entry.className == className && entry.member == member;
    });
    return found != entries_.end() ? &*found : nullptr;
}

std::string Registry::Dump() const {
    std::string out;
    for (const ApiEntry& entry : entries_) {
        out += entry.className + "\t" + entry.member + "\t" + ToString(entry.kind) + "\t" +
               ToString(entry.access) + "\t" + (entry.isStatic ? "static" : "") + "\n";
    }
    return out;
}

namespace {

std::string ParamList(const ApiSignature& signature) {
    std::string out;
    for (const ApiParam& param : signature.params) {
        if (!out.empty()) {
            out += ", ";
        }
        out += (param.name.empty() ? std::string("arg") : param.name) + (param.optional ? "?" : "") + ": " +
               param.type.Name();
    }
    return out;
}

std::string ResultList(const ApiSignature& signature) {
    std::string out;
    for (const ApiType& result : signature.results) {
        out += (out.empty() ? "" : ", ") + result.Name();
    }
    return out;
}

// A bare "|" would end the table column, and type names can contain one, as in "Name|function" for
// a delegate.
std::string Cell(std::string text) {
    std::string out;
    for (char c : text) {
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return out;
}

}  // namespace

std::string ApiUsage(const ApiEntry& entry, const ApiSignature* signature) {
    // Static members and constructors are written with the class name, instance members with the
    // placeholder "obj".
    const std::string owner = entry.isStatic || entry.member.empty() ? entry.className : "obj";
    switch (entry.kind) {
        case ApiKind::Method:
        case ApiKind::Class: {
            const std::string name = entry.member.empty()
                                         ? entry.className + ".New"
                                         : owner + (entry.isStatic ? "." : ":") + entry.member;
            std::string out =
                name + "(" + (signature != nullptr ? ParamList(*signature) : std::string()) + ")";
            if (signature != nullptr && !signature->results.empty()) {
                out += ": " + ResultList(*signature);
            }
            return out;
        }
        case ApiKind::Constant:
        case ApiKind::Enum:
            return entry.className + "." + entry.member + ": " + entry.valueType.Name();
        case ApiKind::Property:
            return owner + "." + entry.member + ": " + entry.valueType.Name();
    }
    return entry.member;
}

std::string Registry::Markdown(const std::vector<std::string>* classes) const {
    std::string out;
    for (const ApiEntry& cls : entries_) {
        if (!cls.member.empty() || (classes != nullptr && std::find(classes->begin(), classes->end(),
                                                                    cls.className) == classes->end())) {
            continue;
        }
        out += "### `" + cls.className + "`";
        if (cls.access == ApiAccess::New) {
            out += " (new)";
        }
        out += "\n\n";
        if (!cls.baseClass.empty()) {
            out += "Derives from `" + cls.baseClass + "`.";
        }
        if (!cls.description.empty()) {
            out += (cls.baseClass.empty() ? "" : " ") + cls.description;
        }
        if (!cls.baseClass.empty() || !cls.description.empty()) {
            out += "\n\n";
        }
        for (const ApiSignature& constructor : cls.signatures) {
            // A constructor's description is left out when it equals the class's, as happens when
            // one Describe call filled both.
            out += "- `" + ApiUsage(cls, &constructor) + "`" +
                   (constructor.description.empty() || constructor.description == cls.description
                        ? std::string()
                        : ": " + constructor.description) +
                   "\n";
        }
        if (!cls.signatures.empty()) {
            out += "\n";
        }
        std::vector<ApiEntry> members = Members(cls.className);
        if (members.empty()) {
            out += "No members.\n\n";
            continue;
        }
        out += "| Member | Use | Access | Description |\n|---|---|---|---|\n";
        for (const ApiEntry& member : members) {
            std::string uses;
            if (member.signatures.empty()) {
                uses = "`" + Cell(ApiUsage(member, nullptr)) + "`";
            }
            for (const ApiSignature& signature : member.signatures) {
                uses += (uses.empty() ? "" : "<br>") + std::string("`") + Cell(ApiUsage(member, &signature)) +
                        "`";
            }
            std::string description = member.description;
            // Starts at the second overload because the entry's own description stands for the
            // first. Empty texts and repeats of the entry's line are skipped.
            for (std::size_t index = 1; index < member.signatures.size(); ++index) {
                const std::string& own = member.signatures[index].description;
                if (!own.empty() && own != member.description) {
                    description += "<br>" + own;
                }
            }
            out += "| `" + member.member + "` | " + uses + " | " + ToString(member.kind) +
                   (member.isStatic ? " (static)" : "") +
                   (member.kind == ApiKind::Property || member.kind == ApiKind::Constant
                        ? std::string(", ") + ToString(member.access)
                        : std::string()) +
                   " | " + Cell(description) + " |\n";
        }
        out += "\n";
    }
    return out;
}

// Looks the member up by name and leaves the cursor alone, so a following Describe still applies
// to the entry recorded last. Unlike Describe, it overwrites a description already there, and it
// stops at the first match.
void Registry::DescribeMember(std::string_view className, std::string_view member,
                              std::string_view description) {
    for (ApiEntry& entry : entries_) {
        if (entry.className == className && entry.member == member) {
            entry.description = std::string(description);
            return;
        }
    }
    problems_.push_back(std::string(className) + "." + std::string(member) +
                        ": Doc names a member it does not have");
}

}  // namespace luabind
