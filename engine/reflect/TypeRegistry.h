#pragma once

#include "engine/reflect/TypeInfo.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class TypeBuilder;

// Filled when T registers; a FieldType keeps the slot's address so references between types
// resolve whatever order the types register in.
template <typename T>
struct TypeSlot {
    static inline const TypeInfo* info = nullptr;
};
template <typename E>
struct EnumSlot {
    static inline const EnumInfo* info = nullptr;
};

// Describes T's fields; defined beside each reflected class with TV_REFLECT (Reflect.h).
template <typename T>
void Reflect(TypeBuilder<T>& type);

// Every reflected type of the process, by name. Used on the main thread.
//
// Static libraries drop object files nothing refers to, so types never register themselves
// from static initialisers: each library keeps one list function that calls Register<T>() for
// its types; a higher library's boot adds its list with AddModule. The engine's own list
// (engine/types/EngineTypes.cpp) is the exception: it names classes of libraries above this one,
// so it is installed from the top of the engine and runs on first use of Global(). Adding a type =
// TV_REFLECT beside the class plus one Register<T>() line in its library's list.
class TypeRegistry {
  public:
    static TypeRegistry& Global();

    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Registers T once through Reflect<T> and returns its description; later calls return the
    // same one. A base must be registered before the types derived from it.
    template <typename T>
    const TypeInfo& Register();

    // Names the values of enum E; fields of type E then load and save by name.
    template <typename E>
    const EnumInfo& RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> entries,
                                 EnumValues values = EnumValues::NamedOnly);

    // Runs a library's list function once, however often it is added.
    void AddModule(void (*registerTypes)(TypeRegistry&));
    // The engine-wide list, run on the first use of Global() after it is installed.
    static void InstallEngineTypes(void (*registerTypes)(TypeRegistry&));

    const TypeInfo* Find(std::string_view name) const;
    const EnumInfo* FindEnum(std::string_view name) const;
    std::vector<const TypeInfo*> Types() const;

    static bool IsSubclassOf(const TypeInfo* type, const TypeInfo* base) {
        return type && base && type->IsSubclassOf(*base);
    }

  private:
    TypeRegistry() = default;
    TypeInfo& NewType();
    void Finish(TypeInfo& info);
    const EnumInfo& AddEnum(std::unique_ptr<EnumInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, const TypeInfo*, std::less<>> byName_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::map<std::string, const EnumInfo*, std::less<>> enumsByName_;
    std::vector<void (*)(TypeRegistry&)> modules_;
    bool engineTypesAdded_ = false;
};

// The description of T, or null when T is not registered.
template <typename T>
const TypeInfo* TypeOf() {
    TypeRegistry::Global();
    return TypeSlot<std::remove_cv_t<T>>::info;
}

template <typename E>
const EnumInfo& TypeRegistry::RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> entries,
                                           EnumValues values) {
    static_assert(std::is_enum_v<E>);
    if (EnumSlot<E>::info) {
        return *EnumSlot<E>::info;
    }
    std::vector<EnumInfo::Entry> list;
    list.reserve(entries.size());
    for (auto& [entryName, value] : entries) {
        list.push_back({std::move(entryName), static_cast<std::int64_t>(value)});
    }
    const EnumInfo& info = AddEnum(std::make_unique<EnumInfo>(std::move(name), std::move(list), values));
    EnumSlot<E>::info = &info;
    return info;
}

}  // namespace engine
