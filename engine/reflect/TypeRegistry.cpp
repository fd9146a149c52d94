/*
 * Keeps the process-wide tables of reflected types and enums, and converts erased Values to and
 * from integers, numbers and structs. A type starts as an empty description from NewType; Finish
 * then checks it, merges in its base's fields and makes it findable by name. That merge copies the
 * base's list, so the base has to be finished first. Mistakes in registration throw, while the
 * conversion helpers return false and write a message if the caller gave a string for it.
 */
#include "engine/reflect/TypeRegistry.h"

#include "engine/core/Log.h"
#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/Reflect.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
using TypeList = void (*)(TypeRegistry&);
// Constant initialisation puts the null in place before any dynamic initialiser runs, so a list
// installed from one cannot be overwritten afterwards.
constinit TypeList g_engineTypes = nullptr;
}  // namespace

void TypeRegistry::InstallEngineTypes(void (*registerTypes)(TypeRegistry&)) {
    g_engineTypes = registerTypes;
}

// A call made before the list is installed returns the registry without the engine types and
// leaves the flag down, so the first call after installation still runs the list.
TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    // The flag is raised before the list runs: registration code that reaches TypeOf<T>()
    // sees the registry being filled instead of starting the list again.
    if (!registry.engineTypesAdded_ && g_engineTypes != nullptr) {
        registry.engineTypesAdded_ = true;
        g_engineTypes(registry);
    }
    return registry;
}

void TypeRegistry::AddModule(void (*registerTypes)(TypeRegistry&)) {
    if (std::find(modules_.begin(), modules_.end(), registerTypes) != modules_.end()) {
        return;
    }
    // Recorded before it runs, so a list function that reaches AddModule with itself again returns
    // at once instead of recursing.
    modules_.push_back(registerTypes);
    registerTypes(*this);
}

// The map's transparent comparator lets a string_view be looked up without building a std::string.
// An unknown name gives null.
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
    auto it = enumsByName_.find(name);
    return it == enumsByName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::Types() const {
    std::vector<const TypeInfo*> out;
    out.reserve(types_.size());
    for (const auto& type : types_) {
        out.push_back(type.get());
    }
    return out;
}

// Each description has its own allocation, so its address holds while types_ grows; base pointers
// and byName_ rely on that. Until Finish runs, the new type shows up in Types() but not in Find().
TypeInfo& TypeRegistry::NewType() {
    types_.push_back(std::make_unique<TypeInfo>());
    return *types_.back();
}

// Builds the flat field list and publishes the type. With base fields {a, b} and own fields {b, c}
// the result is {a, own b, c}: a redeclared field takes over the base's position. The list points
// into ownFields_, so that vector must not grow or move its elements afterwards.
void TypeRegistry::Finish(TypeInfo& info) {
    if (info.name_.empty()) {
        reflect_detail::RegistrationError("?", "type has no name");
    }
    if (byName_.count(info.name_) != 0) {
        reflect_detail::RegistrationError(info.name_, "a type of this name is already registered");
    }
    if (info.base_) {
        info.allFields_ = info.base_->allFields_;
    }
    // Positions below this count came from the base. With two inherited fields, a match at index 1
    // is an override, while a match at index 2 is a field this type has already added, which is an
    // error.
    const std::size_t inherited = info.allFields_.size();
    for (FieldInfo& field : info.ownFields_) {
        field.owner_ = &info;
        auto same = std::find_if(info.allFields_.begin(), info.allFields_.end(),
                                 [&](const FieldInfo* f) { return f->Name() == field.Name(); });
        if (same == info.allFields_.end()) {
            info.allFields_.push_back(&field);
        } else if (static_cast<std::size_t>(same - info.allFields_.begin()) < inherited) {
            // A derived type may redeclare a base field, typically to make it writable.
            *same = &field;
        } else {
            reflect_detail::RegistrationError(info.name_,
                                              Concat("field '", field.Name(), "' is declared twice"));
        }
    }
    byName_.emplace(info.name_, &info);
}

const EnumInfo& TypeRegistry::AddEnum(std::unique_ptr<EnumInfo> info) {
    // Taken before the move below empties the pointer; the object itself stays where it is, so the
    // reference and the map entry remain valid.
    const EnumInfo& added = *info;
    enumsByName_.emplace(std::string(added.Name()), &added);
    enums_.push_back(std::move(info));
    return added;
}

namespace reflect_detail {

// Logs before throwing, so the message is on record even if the exception is caught or ends the
// process. It does not return.
void RegistrationError(std::string_view type, std::string_view problem) {
    std::string message = Concat("type '", type, "': ", problem);
    Log::Error(message);
    throw std::logic_error(message);
}

// Takes the same arguments as the setter that FieldInfo::Set calls, and refuses without touching
// the instance.
bool RefuseReadOnly(void*, const Value&, const FieldInfo&, std::string* error) {
    if (error) {
        *error = "is read-only";
    }
    return false;
}

// The result is false in every case, so a caller can report and fail in one return statement.
bool Mismatch(const FieldType& type, const Value& value, std::string* error) {
    if (error) {
        *error = Concat("expects ", type.Describe(), ", got ", value.HoldsName());
    }
    return false;
}

// Reads an integer or enum field from an int64, a whole double or, for enums only, a value name.
// Whatever the source, the number then has to fit the field's range, so 256 is refused where
// maxInt is 255. `out` is written only on success.
bool IntFromValue(const Value& value, const FieldType& type, std::int64_t& out, std::string* error) {
    std::int64_t n = 0;
    const EnumInfo* names = type.kind == FieldKind::Enum ? type.Enum() : nullptr;
    if (const std::int64_t* i = value.As<std::int64_t>()) {
        n = *i;
    } else if (const double* d = value.As<double>()) {
        // Lua numbers are doubles; only whole ones in range become integers.
        if (!(*d >= -9.2e18 && *d <= 9.2e18) || static_cast<double>(static_cast<std::int64_t>(*d)) != *d) {
            if (error) {
                *error = Concat("expects ", type.Describe(), ", got a number with a fraction");
            }
            return false;
        }
        // The 9.2e18 limits lie just inside the int64 range and NaN fails the negated comparison,
        // so this cast is well defined. 3.0 becomes 3; 3.5 would truncate to 3, which differs from
        // it, and was refused above.
        n = static_cast<std::int64_t>(*d);
    } else if (const std::string* s = value.As<std::string>(); s && names) {
        const EnumInfo::Entry* entry = names->FindByName(*s);
        if (!entry) {
            if (error) {
                *error = Concat("'", *s, "' is not a value of ", names->Name(), " (", names->NameList(), ")");
            }
            return false;
        }
        n = entry->value;
    } else {
        return Mismatch(type, value, error);
    }
    if (n < type.minInt || n > type.maxInt) {
        if (error) {
            *error = Concat("value ", n, " is out of range ", type.minInt, "..", type.maxInt);
        }
        return false;
    }
    // An enum number inside the range must still be one the enum admits.
    if (names && !names->Admits(n)) {
        if (error) {
            *error = Concat(n, " is not a value of ", names->Name(), " (", names->NameList(), ")");
        }
        return false;
    }
    out = n;
    return true;
}

// Integers widen to double; bools, strings and the other kinds are a mismatch.
bool NumberFromValue(const Value& value, const FieldType& type, double& out, std::string* error) {
    if (value.AsNumber(out)) {
        return true;
    }
    return Mismatch(type, value, error);
}

// Values go out in Fields() order without names, which is the order StructFromValue matches them
// by. An unregistered type gives an empty Value.
Value StructToValue(const TypeInfo* type, const void* instance) {
    if (!type) {
        return Value();
    }
    ValueStruct out;
    out.fields.reserve(type->Fields().size());
    for (const FieldInfo* field : type->Fields()) {
        out.fields.push_back(field->Get(instance));
    }
    return Value(std::move(out));
}

// Matches entries to fields by position, so the counts must be equal. It stops at the first field
// that refuses its value; fields set before that one keep their new values.
bool StructFromValue(const TypeInfo* type, void* instance, const Value& value, std::string* error) {
    if (!type) {
        if (error) {
            *error = "struct type is not registered";
        }
        return false;
    }
    const ValueStruct* fields = value.As<ValueStruct>();
    if (!fields) {
        // Exists only so that Mismatch can describe what was expected.
        FieldType described;
        described.kind = FieldKind::Struct;
        return Mismatch(described, value, error);
    }
    const auto& infos = type->Fields();
    if (fields->fields.size() != infos.size()) {
        if (error) {
            *error = Concat("struct ", type->Name(), " has ", infos.size(), " fields, got ",
                            fields->fields.size());
        }
        return false;
    }
    for (std::size_t i = 0; i < infos.size(); ++i) {
        // Empty entries and read-only fields keep what the struct holds.
        if (fields->fields[i].IsEmpty() || infos[i]->IsReadOnly()) {
            continue;
        }
        // Collected separately so the field's name can go in front; nested structs build up a path
        // such as "outer: inner: is read-only".
        std::string problem;
        if (!infos[i]->Set(instance, fields->fields[i], &problem)) {
            if (error) {
                *error = Concat(infos[i]->Name(), ": ", problem);
            }
            return false;
        }
    }
    return true;
}

// Expects *error to hold the item's own problem already and puts the position in front: index 2
// with "is read-only" becomes "item 2: is read-only".
bool ListItemError(std::size_t index, std::string* error) {
    if (error) {
        *error = Concat("item ", index, ": ", *error);
    }
    return false;
}

bool NotAList(const FieldType& type, const Value& value, std::string* error) {
    return Mismatch(type, value, error);
}

}  // namespace reflect_detail
}  // namespace engine
