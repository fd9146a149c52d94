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

void Registry::Record(std::string_view className, std::string_view member, ApiKind kind, ApiAccess access,
                      bool isStatic) {
    for (ApiEntry& entry : entries_) {
        if (entry.className == className && entry.member == member && entry.isStatic == isStatic) {
            if (entry.access == ApiAccess::ReadOnly && access == ApiAccess::WriteOnly) {
                entry.access = ApiAccess::ReadWrite;
            } else if (access != ApiAccess::None) {
                entry.access = access;
            }
            return;
        }
    }
    entries_.push_back({std::string(className), std::string(member), kind, access, isStatic});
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

std::string Registry::Markdown() const {
    std::string out;
    for (const ApiEntry& cls : entries_) {
        if (!cls.member.empty()) {
            continue;
        }
        out += "### `" + cls.className + "`";
        if (cls.access == ApiAccess::New) {
            out += " (new)";
        }
        out += "\n\n";
        std::vector<ApiEntry> members = Members(cls.className);
        if (members.empty()) {
            out += "No members.\n\n";
            continue;
        }
        out += "| Member | Kind | Access | Use |\n|---|---|---|---|\n";
        for (const ApiEntry& member : members) {
            std::string use;
            switch (member.kind) {
                case ApiKind::Method:
                    use = member.isStatic ? cls.className + "." + member.member + "(...)"
                                          : "obj:" + member.member + "(...)";
                    break;
                case ApiKind::Constant:
                case ApiKind::Enum:
                    use = cls.className + "." + member.member;
                    break;
                default:
                    use = member.isStatic ? cls.className + "." + member.member : "obj." + member.member;
                    break;
            }
            out += "| `" + member.member + "` | " + ToString(member.kind) +
                   (member.isStatic ? " (static)" : "") + " | " + ToString(member.access) + " | `" + use +
                   "` |\n";
        }
        out += "\n";
    }
    return out;
}

}  // namespace luabind
