/*
 * Turns node and scene JSON into detached node trees, stopping at the first problem. The loaders
 * parse the text, check the top level, call Build for each root and then ApplyFields once. Build
 * creates nodes and components while filling two shared tables: ids_ for reference targets and
 * pending_ for field objects still to be read. ApplyFields works through pending_, handing the
 * reader itself to FieldsFromJson so that references can be looked up through Resolve. Errors
 * travel as a false return with the text in error_, which Fail copies into the result and logs.
 */
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/FieldJson.h"
#include "engine/serialize/NodeJson.h"

#include <unordered_map>

namespace engine {
namespace {

// Deeper trees than this are refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 200;

// Converts to the base pointer before the address is stored as void*. A derived pointer assigned
// to void* directly would keep its own address, which need not equal that of its Object base.
Object* AsObject(Object* object) {
    return object;
}

// Builds a tree in two passes: first every node and component (so references may point forward),
// then every field. The tree stays detached, and any error throws all of it away.
class TreeReader final : public JsonReferenceReader {
  public:
    explicit TreeReader(std::string_view source) : source_(source), registry_(TypeRegistry::Global()) {}

    const std::string& error() const { return error_; }

    // Keys are checked before the version, so a document with both a strange key and another
    // version is reported for the key. The loaders look up their own keys only after this
    // succeeds.
    bool CheckDocument(const Json& doc, std::initializer_list<const char*> keys) {
        if (!doc.is_object()) {
            return DocumentError(Concat("expects a JSON object, got ", JsonKindName(doc)));
        }
        if (!CheckKeys(doc, keys, "")) {
            return false;
        }
        if (!doc.contains("format")) {
            return FieldError("format", "is missing");
        }
        const Json& format = doc["format"];
        if (!format.is_number_integer() || format.get<std::int64_t>() != kNodeFormatVersion) {
            return FieldError("format",
                              Concat(JsonExcerpt(format), " is not a supported version (this build reads ",
                                     kNodeFormatVersion, ")"));
        }
        return true;
    }

    // May be called several times on one reader, with ids and pending fields piling up across the
    // calls. The given path is used only when json is not an object; deeper problems are reported
    // under the node's own name.
    DetachedNode Build(const Json& json, const std::string& path) {
        DetachedNode root;
        if (!json.is_object()) {
            FieldError(path, Concat("expects a node object, got ", JsonKindName(json)));
            return root;
        }
        Node* node = Node::CreateDetached(NodeName(json));
        root.reset(node);
        if (!BuildNode(json, *node, NodeName(json), 0)) {
            root.reset();
        }
        return root;
    }

    // Second pass, once every tree of the file is built.
    bool ApplyFields() {
        for (const Pending& pending : pending_) {
            JsonFieldError problem;
            if (!FieldsFromJson(*pending.fields, *pending.type, pending.object, this, problem)) {
                return FieldError(pending.path + "." + problem.path, problem.problem);
            }
        }
        return true;
    }

    // Needs the trees to be built already, since ids_ has no entry for an object not yet visited.
    // When the field type names no class, wanted is null and whatever the id names is accepted.
    bool Resolve(std::int64_t id, const FieldType& type, Object*& out, std::string& problem) override {
        auto it = ids_.find(id);
        if (it == ids_.end()) {
            problem = Concat("reference ", id, " names no object in this file");
            return false;
        }
        const TypeInfo* wanted = type.Type();
        Object* object = it->second.object;
        const TypeInfo* actual = it->second.type;
        // A node id stands for its transform where a transform (or any component) is wanted.
        if (auto* node = dynamic_cast<Node*>(object); node && wanted && !actual->IsSubclassOf(*wanted)) {
            // Object and type change together, so the check below judges the transform. If id 5 is
            // a node, a field wanting Transform gets its transform and a field wanting Node gets
            // the node itself. On a mismatch the message still names the node's type, because it
            // reads the table entry.
            object = AsObject(node->transform());
            actual = registry_.Find(node->transform()->TypeName());
        }
        if (wanted && (!actual || !actual->IsSubclassOf(*wanted))) {
            problem = Concat("reference ", id, " is a ", it->second.type->Name(), ", not a ", wanted->Name());
            return false;
        }
        out = object;
        return true;
    }

    bool DocumentError(const std::string& problem) {
        error_ = Concat(source_, ": ", problem);
        return false;
    }
    bool FieldError(const std::string& path, const std::string& problem) {
        error_ = Concat(source_, ": field '", path, "': ", problem);
        return false;
    }

  private:
    struct Entry {
        Object* object;
        const TypeInfo* type;
    };
    struct Pending {
        // Points into the parsed document rather than copying from it, so the document must stay
        // alive and unchanged until ApplyFields has run.
        const Json* fields;
        void* object;  // the Object*, as field accessors take it
        const TypeInfo* type;
        std::string path;
    };

    // A node needs a name at creation, before its keys are checked. A name of the wrong kind
    // becomes "Node" here and is then refused by Read in BuildNode.
    static std::string NodeName(const Json& json) {
        auto it = json.find("name");
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string("Node");
    }

    // Absent keys silently mean defaults, so a misspelt one such as "actve" would go unnoticed
    // without this check. An empty path stands for the document itself and adds no leading dot.
    bool CheckKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& path) {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (const char* k : keys) {
                known = known || key == k;
            }
            if (!known) {
                return FieldError(path.empty() ? key : path + "." + key, "unknown key");
            }
        }
        return true;
    }

    bool ReadId(const Json& owner, const std::string& path, Object* object, const TypeInfo* type) {
        auto it = owner.find("id");
        if (it == owner.end()) {
            return true;
        }
        if (!it->is_number_integer() || it->get<std::int64_t>() < 1) {
            return FieldError(path + ".id", Concat("expects a positive integer, got ", it->dump()));
        }
        // For a repeated id emplace keeps the first entry and reports false. This catches
        // duplicates across all roots of a scene, because they share one reader.
        if (!ids_.emplace(it->get<std::int64_t>(), Entry{object, type}).second) {
            return FieldError(path + ".id",
                              Concat("id ", it->get<std::int64_t>(), " is used twice in this file"));
        }
        return true;
    }

    // When the key is absent, out keeps what the caller put there, which is how defaults work. The
    // predicate is tested before the value is fetched, so out is also untouched on an error.
    template <typename T>
    bool Read(const Json& json, const char* key, const std::string& path, T& out,
              bool (Json::*is)() const noexcept, const char* expected) {
        auto it = json.find(key);
        if (it == json.end()) {
            return true;
        }
        if (!((*it).*is)()) {
            return FieldError(path + "." + key, Concat("expects ", expected, ", got ", JsonKindName(*it)));
        }
        out = it->get<T>();
        return true;
    }

    bool BuildNode(const Json& json, Node& node, const std::string& path, int depth) {
        // The root is at depth 0, so depth 200 still passes and 201 is refused before any further
        // descent.
        if (depth > kMaxDepth) {
            return FieldError(path, Concat("nodes are nested deeper than ", kMaxDepth));
        }
        if (!CheckKeys(json,
                       {"id", "name", "tag", "layer", "active", "transform", "rectTransform", "components",
                        "children"},
                       path)) {
            return false;
        }
        // These are the defaults for absent keys. The name was already set at creation, so reading
        // it again serves to check its kind.
        std::string name = node.name();
        std::string tag = node.tag();
        std::int64_t layer = 0;
        bool active = true;
        if (!Read(json, "name", path, name, &Json::is_string, "a string") ||
            !Read(json, "tag", path, tag, &Json::is_string, "a string") ||
            !Read(json, "layer", path, layer, &Json::is_number_integer, "an integer") ||
            !Read(json, "active", path, active, &Json::is_boolean, "a boolean")) {
            return false;
        }
        // Checked at 64 bits, before the cast to int; with a 32-bit int, 4294967296 would
        // otherwise become layer 0.
        if (layer < 0 || layer > 31) {
            return FieldError(path + ".layer", Concat("value ", layer, " is out of range 0..31"));
        }
        node.SetTag(tag);
        node.SetLayer(static_cast<int>(layer));
        node.SetActive(active);
        // The transform is settled before the children are linked, because a "rectTransform" key
        // replaces the node's transform and children attach to whichever one is current.
        if (!ReadId(json, path, &node, TypeOf<Node>()) || !BuildTransform(json, node, path) ||
            !BuildComponents(json, node, path)) {
            return false;
        }
        auto children = json.find("children");
        if (children == json.end()) {
            return true;
        }
        if (!children->is_array()) {
            return FieldError(path + ".children", Concat("expects an array, got ", JsonKindName(*children)));
        }
        for (std::size_t i = 0; i < children->size(); ++i) {
            const Json& child = (*children)[i];
            if (!child.is_object()) {
                return FieldError(Concat(path, ".children[", i, "]"),
                                  Concat("expects a node object, got ", JsonKindName(child)));
            }
            std::string childName = NodeName(child);
            Node* copy = Node::CreateDetached(childName);
            // Linked before it is filled, so destroying the root on error frees it too.
            copy->transform()->SetParent(node.transform(), false);
            if (!BuildNode(child, *copy, path + "/" + childName, depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool BuildTransform(const Json& json, Node& node, const std::string& path) {
        const bool plain = json.contains("transform");
        const bool rect = json.contains("rectTransform");
        if (plain && rect) {
            return FieldError(path + ".rectTransform",
                              "a node has either \"transform\" or \"rectTransform\"");
        }
        if (rect) {
            const TypeInfo* type = registry_.Find("RectTransform");
            if (!type || !type->CanCreate() || !node.AddComponent(type->Create<Component>())) {
                return FieldError(path + ".rectTransform", "RectTransform is not available");
            }
        }
        const char* key = rect ? "rectTransform" : "transform";
        const TypeInfo* type = registry_.Find(node.transform()->TypeName());
        if (!type) {
            return FieldError(path + "." + key,
                              Concat("type '", node.transform()->TypeName(), "' is not registered"));
        }
        if (plain || rect) {
            // Looking up a key in a const object requires it to exist; the condition guarantees
            // that, since key follows the flag that is set.
            pending_.push_back({&json[key], AsObject(node.transform()), type, path + "." + key});
        }
        return true;
    }

    // The type is fully checked before Create is called, and components are added in list order. A
    // missing list is fine and leaves the node with its transform alone.
    bool BuildComponents(const Json& json, Node& node, const std::string& path) {
        auto list = json.find("components");
        if (list == json.end()) {
            return true;
        }
        if (!list->is_array()) {
            return FieldError(path + ".components", Concat("expects an array, got ", JsonKindName(*list)));
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& entry = (*list)[i];
            std::string entryPath = Concat(path, ".components[", i, "]");
            if (!entry.is_object()) {
                return FieldError(entryPath, Concat("expects a component object, got ", JsonKindName(entry)));
            }
            if (!CheckKeys(entry, {"type", "id", "fields"}, entryPath)) {
                return false;
            }
            auto typeName = entry.find("type");
            if (typeName == entry.end() || !typeName->is_string()) {
                return FieldError(entryPath + ".type", "expects the component's type name");
            }
            const TypeInfo* type = registry_.Find(typeName->get<std::string>());
            if (!type || !type->IsComponent()) {
                return FieldError(entryPath + ".type",
                                  Concat("unknown component type '", typeName->get<std::string>(), "'"));
            }
            // A transform added through this list could replace the one BuildTransform has already
            // queued, leaving a stale pointer in pending_.
            if (type->IsSubclassOf(*TypeOf<Transform>())) {
                return FieldError(entryPath + ".type",
                                  "the transform is given by the node's \"transform\" or "
                                  "\"rectTransform\" key");
            }
            if (!type->CanCreate()) {
                return FieldError(entryPath + ".type",
                                  Concat("component type '", type->Name(), "' is abstract"));
            }
            Component* component = node.AddComponent(type->Create<Component>());
            if (!component) {
                return FieldError(entryPath + ".type", Concat("could not add a ", type->Name()));
            }
            // Two paths are in use: entryPath counts the list, as in 'Car.components[0]', for
            // problems in the entry itself, while componentPath names the type, as in 'Car.Light',
            // for field values read later.
            std::string componentPath = path + "." + std::string(type->Name());
            if (!ReadId(entry, entryPath, component, type)) {
                return false;
            }
            auto fields = entry.find("fields");
            if (fields != entry.end()) {
                pending_.push_back({&*fields, AsObject(component), type, componentPath});
            }
        }
        return true;
    }

    std::string source_;
    TypeRegistry& registry_;
    std::unordered_map<std::int64_t, Entry> ids_;
    std::vector<Pending> pending_;
    std::string error_;
};

bool Parse(std::string_view text, TreeReader& reader, Json& out) {
    std::string error;
    if (!ParseJson(text, out, error)) {
        return reader.DocumentError(Concat("bad JSON: ", error));
    }
    return true;
}

// Failures in both loaders pass through here, so each is logged once. The result holds no nodes
// yet, as they are moved in only after the last check. The error is never empty, which
// SceneTreeLoad::ok depends on.
template <typename Result>
Result Fail(Result result, const TreeReader& reader) {
    result.error = reader.error();
    Log::Error(result.error);
    return result;
}

}  // namespace

void DetachedNodeDeleter::operator()(Node* node) const {
    Object::DestroyImmediate(node);
}

NodeTreeLoad LoadNodeTree(std::string_view jsonText, std::string_view sourceName) {
    NodeTreeLoad result;
    TreeReader reader(sourceName);
    Json doc;
    if (!Parse(jsonText, reader, doc) || !reader.CheckDocument(doc, {"format", "root"})) {
        return Fail(std::move(result), reader);
    }
    if (!doc.contains("root")) {
        reader.FieldError("root", "is missing");
        return Fail(std::move(result), reader);
    }
    DetachedNode root = reader.Build(doc["root"], "root");
    if (!root || !reader.ApplyFields()) {
        return Fail(std::move(result), reader);
    }
    result.root = std::move(root);
    return result;
}

SceneTreeLoad LoadSceneTree(std::string_view jsonText, std::string_view sourceName) {
    SceneTreeLoad result;
    TreeReader reader(sourceName);
    Json doc;
    if (!Parse(jsonText, reader, doc) || !reader.CheckDocument(doc, {"format", "scene", "roots"})) {
        return Fail(std::move(result), reader);
    }
    auto name = doc.find("scene");
    // The scene name may be left out, which gives an empty name. The roots array is required but
    // may itself be empty.
    if (name != doc.end() && !name->is_string()) {
        reader.FieldError("scene", Concat("expects a string, got ", JsonKindName(*name)));
        return Fail(std::move(result), reader);
    }
    auto roots = doc.find("roots");
    if (roots == doc.end() || !roots->is_array()) {
        reader.FieldError("roots", roots == doc.end() ? "is missing" : "expects an array of nodes");
        return Fail(std::move(result), reader);
    }
    // Owns the finished roots until the end, so a bad third root also frees the two before it.
    std::vector<DetachedNode> built;
    for (std::size_t i = 0; i < roots->size(); ++i) {
        const Json& json = (*roots)[i];
        std::string path = json.is_object() && json.contains("name") && json["name"].is_string()
                               ? json["name"].get<std::string>()
                               : Concat("roots[", i, "]");
        DetachedNode root = reader.Build(json, path);
        if (!root) {
            return Fail(std::move(result), reader);
        }
        built.push_back(std::move(root));
    }
    // Runs once after the last root is built, so a field in the first root can refer to an id in
    // the last.
    if (!reader.ApplyFields()) {
        return Fail(std::move(result), reader);
    }
    result.name = name != doc.end() ? name->get<std::string>() : std::string();
    result.roots = std::move(built);
    return result;
}

bool BuildSceneFromJson(std::string_view jsonText, std::string_view sourceName, Scene& scene) {
    SceneTreeLoad load = LoadSceneTree(jsonText, sourceName);
    if (!load.ok()) {
        return false;
    }
    // Each pointer gives up its node before the move, so destroying load afterwards does not
    // destroy nodes that now belong to the scene.
    for (DetachedNode& root : load.roots) {
        SceneManager::MoveNodeToScene(root.release(), &scene);
    }
    return true;
}

}  // namespace engine
