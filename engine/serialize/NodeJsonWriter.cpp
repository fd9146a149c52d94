/*
 * Turns live node trees into JSON text in the form the reader takes. A save runs in two steps on
 * one TreeWriter: Number walks every root, filling ids_ and checking component types, and
 * WriteNode then walks them again to produce the JSON. Field values go through FieldsToJson, which
 * is handed the writer so that references can be looked up in ids_ through Write. If numbering
 * fails, the result is an empty string and no JSON is built.
 */
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/FieldJson.h"
#include "engine/serialize/NodeJson.h"

#include <unordered_map>

namespace engine {
namespace {

// Gives every node and component an id in pre-order (a transform is referenced by its node's id),
// then writes the trees. Ids are assigned first so references may point anywhere in the file.
class TreeWriter final : public JsonReferenceWriter {
  public:
    TreeWriter() : registry_(TypeRegistry::Global()) {}

    // Must succeed before WriteNode sees the node, which takes ids with at() and uses component
    // types without a null check. For a node with two components besides its transform and one
    // child, the node and its transform share 1, the components get 2 and 3, and the child gets 4.
    bool Number(const Node& node) {
        ids_[&node] = ++lastId_;
        ids_[node.transform()] = lastId_;
        const auto& components = node.components();
        for (std::size_t i = 1; i < components.size(); ++i) {
            if (!registry_.Find(components[i]->TypeName())) {
                Log::Error(Concat("Can't save '", node.name(), "': component type '",
                                  components[i]->TypeName(), "' is not registered"));
                return false;
            }
            ids_[components[i].get()] = ++lastId_;
        }
        for (int i = 0; i < node.transform()->childCount(); ++i) {
            if (!Number(*node.transform()->GetChild(i)->node())) {
                return false;
            }
        }
        return true;
    }

    Json WriteNode(const Node& node, const std::string& path) {
        Json out = Json::object();
        out["id"] = ids_.at(&node);
        out["name"] = node.name();
        if (node.tag() != "Untagged") {
            out["tag"] = node.tag();
        }
        // Left out when equal to what the reader assumes for an absent key: layer 0 here, and
        // active just below.
        if (node.layer() != 0) {
            out["layer"] = node.layer();
        }
        if (!node.activeSelf()) {
            out["active"] = false;
        }
        const Transform* transform = node.transform();
        const TypeInfo* transformType = registry_.Find(transform->TypeName());
        if (transformType) {
            path_ = path + "." + std::string(transformType->Name());
            out[transformType->Name() == "Transform" ? "transform" : "rectTransform"] =
                FieldsToJson(*transformType, static_cast<const Object*>(transform), this);
        }
        const auto& components = node.components();
        if (components.size() > 1) {
            Json list = Json::array();
            // Index 0 is the transform, already written under its own key; the reader refuses a
            // transform in this list.
            for (std::size_t i = 1; i < components.size(); ++i) {
                const Component* component = components[i].get();
                const TypeInfo* type = registry_.Find(component->TypeName());
                path_ = path + "." + std::string(type->Name());
                Json entry = Json::object();
                entry["type"] = type->Name();
                entry["id"] = ids_.at(component);
                Json fields = FieldsToJson(*type, static_cast<const Object*>(component), this);
                if (!fields.empty()) {
                    entry["fields"] = std::move(fields);
                }
                list.push_back(std::move(entry));
            }
            out["components"] = std::move(list);
        }
        if (transform->childCount() > 0) {
            Json children = Json::array();
            for (int i = 0; i < transform->childCount(); ++i) {
                const Node& child = *transform->GetChild(i)->node();
                children.push_back(WriteNode(child, path + "/" + child.name()));
            }
            out["children"] = std::move(children);
        }
        return out;
    }

    // Gives a reference as an object such as {"ref": 4}. The warning takes its location from
    // path_, which is why WriteNode sets that before each FieldsToJson call.
    Json Write(const Object* object, const FieldType&) override {
        auto it = ids_.find(object);
        if (it == ids_.end()) {
            Log::Warning(Concat("Saving '", path_, "': a reference to '", object->name(),
                                "' outside the saved nodes is written as null"));
            return Json(nullptr);
        }
        Json ref = Json::object();
        ref["ref"] = it->second;
        return ref;
    }

  private:
    TypeRegistry& registry_;
    std::unordered_map<const Object*, std::int64_t> ids_;
    std::int64_t lastId_ = 0;
    std::string path_;
};

}  // namespace

std::string SaveNodeTree(const Node& root) {
    TreeWriter writer;
    if (!writer.Number(root)) {
        return {};
    }
    Json doc = Json::object();
    doc["format"] = kNodeFormatVersion;
    doc["root"] = writer.WriteNode(root, root.name());
    return doc.dump(2);
}

std::string SaveSceneTree(std::string_view sceneName, const std::vector<Node*>& roots) {
    TreeWriter writer;
    // All roots are numbered before the first is written, so a field in the first can refer to the
    // last. The counter runs on between roots: after one that used 1 to 3, the next starts at 4,
    // which keeps ids unique in the file.
    for (const Node* root : roots) {
        if (!writer.Number(*root)) {
            return {};
        }
    }
    Json doc = Json::object();
    doc["format"] = kNodeFormatVersion;
    doc["scene"] = std::string(sceneName);
    Json list = Json::array();
    for (const Node* root : roots) {
        list.push_back(writer.WriteNode(*root, root->name()));
    }
    doc["roots"] = std::move(list);
    return doc.dump(2);
}

std::string SaveScene(const Scene& scene) {
    return SaveSceneTree(scene.name(), scene.roots());
}

}  // namespace engine
