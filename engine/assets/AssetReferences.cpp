/*
 * Finds the objects still in use the way a mark phase does. The roots come from the registered
 * sources and from the asset names in live components' fields; from there a sprite's texture and
 * the registered expansions are followed until nothing new turns up. Sources and expansions sit in
 * one static state that the registration calls change and Held copies.
 */
#include "engine/assets/AssetReferences.h"

#include <map>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace engine {
namespace {

struct Tables {
    std::map<int, AssetReferences::Source> sources;
    std::map<int, AssetReferences::Expansion> expansions;
    int nextId = 1;
};

Tables& State() {
    static Tables tables;
    return tables;
}

// Walks nested lists down to the asset references, following the declared type and not the value.
// A value of another type and an empty name add nothing: a list holding "a", "" and "b" gives a
// and b.
void CollectNames(const Value& value, const FieldType& type, std::unordered_set<std::string>& names) {
    if (type.kind == FieldKind::AssetRef) {
        if (const auto* name = value.As<std::string>(); name != nullptr && !name->empty()) {
            names.insert(*name);
        }
    } else if (type.kind == FieldKind::List && type.element != nullptr) {
        if (const auto* list = value.As<ValueList>()) {
            for (const Value& item : list->items) {
                CollectNames(item, *type.element, names);
            }
        }
    }
}

// The asset names that the reflected fields of every live component give.
std::unordered_set<std::string> NamesInComponents() {
    std::unordered_set<std::string> names;
    TypeRegistry& types = TypeRegistry::Global();
    AssetReferences::ForEachLive<Component>([&](const Component& component) {
        const TypeInfo* info = types.Find(component.TypeName());
        if (info == nullptr) {
            return;
        }
        for (const FieldInfo* field : info->Fields()) {
            const FieldKind kind = field->Kind();
            // Tested before Get, so getters of fields that cannot hold an asset name are not
            // called.
            if (kind == FieldKind::AssetRef || kind == FieldKind::List) {
                CollectNames(field->Get(component), field->Type(), names);
            }
        }
    });
    return names;
}

}  // namespace

int AssetReferences::AddSource(Source source) {
    Tables& state = State();
    state.sources.emplace(state.nextId, std::move(source));
    // Ids start at 1 and move on with each registration, so a removed id is not handed out again.
    return state.nextId++;
}

int AssetReferences::AddExpansion(Expansion expansion) {
    Tables& state = State();
    state.expansions.emplace(state.nextId, std::move(expansion));
    return state.nextId++;
}

// Both maps draw ids from one counter, so an id is in at most one of them and the other erase does
// nothing. An unknown id is ignored.
void AssetReferences::Remove(int id) {
    State().sources.erase(id);
    State().expansions.erase(id);
}

std::unordered_set<const Object*> AssetReferences::Held(const std::vector<Asset*>& candidates) {
    // Copies: a source may add or remove sources while it is asked (a script collected then).
    const auto sources = State().sources;
    const auto expansions = State().expansions;
    std::unordered_set<const Object*> held;
    std::vector<const Object*> pending;
    const Visit collect = [&](const Object* object) {
        // The insert succeeds only the first time, so each object is queued once and a cycle of
        // holders still ends.
        if (object != nullptr && held.insert(object).second) {
            pending.push_back(object);
        }
    };
    for (const auto& [id, source] : sources) {
        source(collect);
    }
    const std::unordered_set<std::string> names = NamesInComponents();
    for (Asset* candidate : candidates) {
        // Fields keep names only: a name held keeps every candidate of that name.
        if (names.contains(candidate->name())) {
            collect(candidate);
        }
    }
    while (!pending.empty()) {
        // Taken off before expanding, because collect pushes onto the same vector.
        const Object* holder = pending.back();
        pending.pop_back();
        if (const auto* sprite = dynamic_cast<const Sprite*>(holder)) {
            collect(sprite->texture());
        }
        for (const auto& [id, expansion] : expansions) {
            expansion(*holder, collect);
        }
    }
    return held;
}

}  // namespace engine
