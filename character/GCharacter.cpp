/*
 * Dresses a character by name and slot. Init indexes the skeleton's bones by name and empties the
 * slot records; AddPart then either mounts a copy of a template at a mount point or, for a skinned
 * part, records its meshes and copies the bones and effects it brings onto the skeleton, and
 * RemovePart undoes this. The slot index is the part number less FACE and is shared by
 * curPartName, allPart, partBones and partEffects, so Init must run before either call. Skinned
 * parts are only recorded here; the body itself changes at Combine. Nodes are held through weak
 * references, so each use checks that they still exist.
 */
#include "character/GCharacter.h"

#include "character/BoneManager.h"
#include "character/TreeWalk.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptMessages.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/Instantiate.h"

#include <cctype>
#include <memory>

using character_detail::ForEachInTree;
using engine::Log;
using engine::Node;
using engine::Transform;

namespace {

// Lets node names match despite stray blanks and case: for " Eff " begin stops at 1 and end at 4,
// which gives "eff". The casts to unsigned char are needed because isspace and tolower are
// undefined for negative values, which bytes of non-ASCII names can be.
std::string TrimmedLower(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) {
        ++begin;
    }
    // Stops at begin rather than 0, so a text of blanks alone ends with end == begin and a length
    // of 0 instead of one that wraps around.
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) {
        --end;
    }
    std::string out(text.substr(begin, end - begin));
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

void SetAllActive(const std::vector<engine::WeakRef<Node>>& nodes, bool active) {
    for (const engine::WeakRef<Node>& node : nodes) {
        if (Node* live = node.Get()) {
            live->SetActive(active);
        }
    }
}

// The field is reset even when its node has already gone, so a second call finds nothing to do.
void DestroyNode(engine::WeakRef<Node>& field) {
    if (Node* live = field.Get()) {
        Node::Destroy(live);
    }
    field.Reset();
}

}  // namespace

// Two empty entries make hand locations 0 and 1 valid indices from the start; one that stays unset
// gives AddHand a null root and a warning.
GCharacter::GCharacter() : handRoots(2) {}

// Callers must return on false: the slot vectors get their kSlotCount entries in Init, and
// indexing them earlier would run past their end.
bool GCharacter::RequireInit(std::string_view operation) const {
    if (!initialized_) {
        Log::Error(std::string("GCharacter.") + std::string(operation) + ": Init has not run on " + name());
    }
    return initialized_;
}

void GCharacter::Init() {
    if (initialized_) {
        // Init again forgets the worn parts: the bones and effects they brought would stay on the
        // skeleton with nothing to take them off. Switched off first, so that the walk below
        // passes them by in the frame they still exist.
        for (int slot = 0; slot < kSlotCount; ++slot) {
            SetAllActive(partBones[static_cast<size_t>(slot)], false);
            SetAllActive(partEffects[static_cast<size_t>(slot)], false);
            RemoveNewBone(slot);
            RemoveNewEffect(slot);
        }
    }
    mainBones.clear();
    ForEachInTree(boneRoot.Get(), true, [this](Transform& bone) {
        // try_emplace keeps the first bone met under a name. A later bone of the same name is
        // logged and cannot be found through the map.
        if (!mainBones.try_emplace(bone.name(), &bone).second) {
            Log::Info("重复骨骼名" + bone.name());
        }
    });
    if (const engine::SkinnedMeshRenderer* body = rootSMR.Get()) {
        bodyPartInfo = GetPartInfo(*body);
    } else {
        bodyPartInfo = PartInfo();
        Log::Warning("GCharacter.Init: " + name() + " has no rootSMR; Combine will have no body to dress");
    }
    // assign rather than resize, so a repeated Init also empties the slots that were in use.
    curPartName.assign(kSlotCount, std::string());
    allPart.assign(kSlotCount, std::nullopt);
    partBones.assign(kSlotCount, {});
    partEffects.assign(kSlotCount, {});
    boneManager = GetComponent<Swaykit::BoneManager>();
    initialized_ = true;
}

// Bones are recorded by name because the renderer's transforms belong to its own tree, while the
// character's bones are looked up by name in mainBones.
PartInfo GCharacter::GetPartInfo(const engine::SkinnedMeshRenderer& smr) {
    PartInfo info;
    for (engine::Material* material : smr.sharedMaterials()) {
        info.mats.emplace_back(material);
    }
    for (const Transform* bone : smr.bones()) {
        // A missing bone keeps its place as an empty name, so positions still agree with the bone
        // indices in the mesh: {hip, null, hand} becomes three names with hand still at 2.
        info.bonesName.push_back(bone != nullptr ? bone->name() : std::string());
    }
    info.ci.mesh = smr.sharedMesh();
    return info;
}

// --- Dressing -----------------------------------------------------------------------------------

void GCharacter::AddPart(const std::string& name, int part, int loc, Node* go) {
    if (!RequireInit("AddPart")) {
        return;
    }
    // FACE maps to slot 0, and a part number two above it to slot 2.
    const int index = part - GCharacterPart::FACE;
    // Numbers below FACE are refused like those past the end: they name no slot.
    if (index < 0 || index >= static_cast<int>(curPartName.size())) {
        Log::Error("超出部件范围! " + name + " " + std::to_string(part) + " " + std::to_string(loc));
        return;
    }
    if (go == nullptr) {
        Log::Error("GCharacter.AddPart: no template for " + name + " (part " + std::to_string(part) + ")");
        return;
    }
    // Written only after the range and template checks, so a refused call leaves the slot as it
    // was.
    curPartName[static_cast<size_t>(index)] = name;
    switch (part) {
        case GCharacterPart::FACE:
            AddFace(go);
            break;
        case GCharacterPart::HAIR:
            AddHair(go);
            break;
        case GCharacterPart::WING:
            AddWing(go);
            break;
        case GCharacterPart::HEAD:
            AddHead(go);
            break;
        case GCharacterPart::EAR:
            AddEar(go);
            break;
        case GCharacterPart::NECK:
            AddNeck(go);
            break;
        case GCharacterPart::HAND:
            AddHand(go, loc);
            break;
        case GCharacterPart::BG:
            AddBg(go);
            break;
        case GCharacterPart::EFFECT:
            AddEffect(go);
            break;
        default:
            // Reached by a part number that has a slot but no case of its own. Such a part hangs
            // on no mount point; its renderers are recorded for the body instead.
            AddSkinnedPart(index, *go);
            break;
    }
}

// The slot's former bones must go first. While their names are still in mainBones, bones of the
// same names in the new part would count as present and not be copied, and would then be lost when
// the old ones are removed.
void GCharacter::AddSkinnedPart(int index, const Node& go) {
    RemoveNewBone(index);
    RemoveNewEffect(index);
    std::vector<const engine::SkinnedMeshRenderer*> renderers;
    // Passing true skips nodes that are switched off, so their renderers are not worn.
    ForEachInTree(go.transform(), true, [&renderers](Transform& at) {
        for (const engine::SkinnedMeshRenderer* smr :
             at.node()->GetComponents<engine::SkinnedMeshRenderer>()) {
            renderers.push_back(smr);
        }
    });
    // emplace puts a fresh list in the slot, so a part without renderers leaves an empty list,
    // which differs from the nullopt of a slot with nothing worn.
    std::vector<PartInfo>& infos = allPart[static_cast<size_t>(index)].emplace();
    for (const engine::SkinnedMeshRenderer* smr : renderers) {
        infos.push_back(GetPartInfo(*smr));
    }
    // Keys are added as bones are copied, so a chain of new bones is copied from its top, and a
    // bone met again later is not copied twice.
    for (const engine::SkinnedMeshRenderer* smr : renderers) {
        for (const Transform* bone : smr->bones()) {
            // Picks the top of each missing chain: the bone is unknown but its parent is known.
            // Say the skeleton has head, and the part adds tailA under head and tailB under tailA.
            // If tailB is listed first it is passed over, as tailA is not known yet; tailA is then
            // copied with its subtree, and AddNewBone enters both names.
            if (bone != nullptr && bone->parent() != nullptr && !mainBones.contains(bone->name()) &&
                mainBones.contains(bone->parent()->name())) {
                AddNewBone(index, *bone);
            }
        }
    }
    // After the bones, so an effect may hang under a bone this part brought.
    ForEachInTree(go.transform(), true, [this, index](Transform& at) {
        if (TrimmedLower(at.name()) == "eff") {
            AddNewEffect(index, at);
        }
    });
}

// Finds the character's counterpart of the original's parent by name, since the original's own
// parent is in the template's tree. An unknown name and a bone that no longer exists both give
// null with a warning, and the caller skips the copy.
Transform* GCharacter::SkeletonParentOf(std::string_view what, int index, const Transform& original) const {
    const std::string parentName = original.parent() != nullptr ? original.parent()->name() : std::string();
    auto found = mainBones.find(parentName);
    Transform* parent = found != mainBones.end() ? found->second.Get() : nullptr;
    if (parent == nullptr) {
        Log::Warning("GCharacter: " + std::string(what) + " '" + original.name() + "' of slot " +
                     std::to_string(index) + " skipped: no skeleton bone named '" + parentName + "'");
    }
    return parent;
}

Node* GCharacter::CopyOnto(Transform& parent, const Transform& original) {
    Node* copy = engine::Instantiate(*original.node());
    if (copy == nullptr) {
        return nullptr;
    }
    // The name is carried over explicitly because bones are found, and later erased from
    // mainBones, by name.
    copy->SetName(original.name());
    Transform* placed = copy->transform();
    placed->SetParent(&parent);
    // Set after the parent, so the copy stands to the skeleton bone as the original stood to its
    // own parent.
    placed->SetLocalPosition(original.localPosition());
    placed->SetLocalRotation(original.localRotation());
    return copy;
}

void GCharacter::AddNewBone(int index, const Transform& bone) {
    Transform* parent = SkeletonParentOf("bone", index, bone);
    Node* copy = parent != nullptr ? CopyOnto(*parent, bone) : nullptr;
    if (copy == nullptr) {
        return;
    }
    // Only the top node of the copy is listed; RemoveNewBone reaches the rest by walking down from
    // it.
    partBones[static_cast<size_t>(index)].emplace_back(copy);
    // The top node takes over its name even if a stale entry is there, while the nodes below use
    // try_emplace and leave a name already in the map with the bone it has.
    mainBones[bone.name()] = copy->transform();
    ForEachInTree(copy->transform(), true, [this](Transform& at) { mainBones.try_emplace(at.name(), &at); });
}

void GCharacter::AddNewEffect(int index, const Transform& eff) {
    // Effects are not entered in mainBones.
    Transform* parent = SkeletonParentOf("effect", index, eff);
    // As the copy's names stay out of the map, RemoveNewEffect has only nodes to destroy and no
    // entries to erase.
    if (Node* copy = parent != nullptr ? CopyOnto(*parent, eff) : nullptr) {
        partEffects[static_cast<size_t>(index)].emplace_back(copy);
    }
}

// Names are erased before the node is destroyed, because they are read from the live copy. The
// walk passes false to include nodes that are switched off; otherwise the copies Init has just
// deactivated would leave their names in the map.
void GCharacter::RemoveNewBone(int index) {
    for (engine::WeakRef<Node>& partBone : partBones[static_cast<size_t>(index)]) {
        Node* live = partBone.Get();
        if (live == nullptr) {
            continue;
        }
        mainBones.erase(live->name());
        // Also takes out a skeleton entry that happens to carry a name of the copy.
        ForEachInTree(live->transform(), false, [this](Transform& at) { mainBones.erase(at.name()); });
        Node::Destroy(live);
    }
    partBones[static_cast<size_t>(index)].clear();
}

void GCharacter::RemoveNewEffect(int index) {
    for (engine::WeakRef<Node>& effect : partEffects[static_cast<size_t>(index)]) {
        if (Node* live = effect.Get()) {
            Node::Destroy(live);
        }
    }
    partEffects[static_cast<size_t>(index)].clear();
}

void GCharacter::RemovePart(int part) {
    if (!RequireInit("RemovePart")) {
        return;
    }
    const int index = part - GCharacterPart::FACE;
    if (index < 0 || index >= kSlotCount) {
        Log::Error("超出部件范围! " + std::to_string(part));
        return;
    }
    // The slot's records are cleared for every kind of part, and the switch then takes down the
    // mounted object where there is one.
    curPartName[static_cast<size_t>(index)].clear();
    allPart[static_cast<size_t>(index)].reset();
    RemoveNewBone(index);
    RemoveNewEffect(index);
    switch (part) {
        case GCharacterPart::FACE:
            RemoveFace();
            break;
        case GCharacterPart::HAIR:
            RemoveHair();
            break;
        case GCharacterPart::WING:
            RemoveWing();
            break;
        case GCharacterPart::HEAD:
            RemoveHead();
            break;
        case GCharacterPart::EAR:
            RemoveEar();
            break;
        case GCharacterPart::NECK:
            RemoveNeck();
            break;
        case GCharacterPart::HAND:
            RemoveHand();
            break;
        case GCharacterPart::BG:
            RemoveBg();
            break;
        case GCharacterPart::EFFECT:
            RemoveEffect();
            break;
        default:
            break;  // a skinned part leaves the body at the next Combine
    }
}

// --- Mounting -----------------------------------------------------------------------------------

Node* GCharacter::AddMountObj(const Node& go) {
    Node* copy = engine::Instantiate(go);
    if (copy == nullptr) {
        return nullptr;
    }
    Transform* placed = copy->transform();
    placed->SetLocalPosition(glm::vec3(0.0f));
    placed->SetLocalEulerAngles(glm::vec3(0.0f));
    // The copy is given no parent here, so it takes the character's position once and does not
    // follow it afterwards. Its rotation is zeroed, not taken from the character.
    placed->SetPosition(transform()->position());
    return copy;
}

Node* GCharacter::AddMountObj(const Node& go, Transform* mountRoot) {
    Node* copy = engine::Instantiate(go);
    if (copy == nullptr) {
        return nullptr;
    }
    Transform* placed = copy->transform();
    placed->SetParent(mountRoot, /*worldPositionStays=*/true);
    // Zeroed after SetParent, which rewrites the local values when the world position is kept. The
    // copy thus sits exactly on the mount point, whatever offset the template had.
    placed->SetLocalPosition(glm::vec3(0.0f));
    placed->SetLocalEulerAngles(glm::vec3(0.0f));
    return copy;
}

void GCharacter::RemoveMountObj(Node* mountGo) {
    if (mountGo != nullptr) {
        Node::Destroy(mountGo);
    }
}

void GCharacter::MountInto(engine::WeakRef<Node>& field, Node* go, Transform* root,
                           std::string_view rootName) {
    // The old object goes before the new one is checked, so a null template or an unset mount
    // point leaves the field empty rather than keeping the former object.
    DestroyNode(field);
    if (go == nullptr) {
        return;
    }
    if (root == nullptr) {
        Log::Warning("GCharacter: '" + go->name() + "' not mounted: " + name() +
                     " has no mount point for it (" + std::string(rootName) + " is not set)");
        return;
    }
    field = AddMountObj(*go, root);
}

// For objects that hang on no mount point. Switching or destroying the character's node does not
// reach them, which is why SetVisible and OnDestroy handle such fields one by one.
void GCharacter::MountFree(engine::WeakRef<Node>& field, Node* go) {
    DestroyNode(field);
    if (go != nullptr) {
        field = AddMountObj(*go);
    }
}

void GCharacter::AddHand(Node* go, int loc) {
    // -1 asks for an object without a mount point. Other values index handRoots: with two roots, 1
    // picks the second, while 2 or -2 gives a null root, so MountInto removes the old object and
    // warns.
    if (loc == -1) {
        MountFree(goCurHand, go);
        return;
    }
    Transform* root = loc >= 0 && loc < static_cast<int>(handRoots.size())
                          ? handRoots[static_cast<size_t>(loc)].Get()
                          : nullptr;
    // Used only in the warning, which then reads for example "handRoots[2] of 2 is not set" and
    // shows whether the index or the entry is at fault.
    const std::string rootName =
        "handRoots[" + std::to_string(loc) + "] of " + std::to_string(handRoots.size());
    MountInto(goCurHand, go, root, rootName);
}

// --- Visibility and messages ------------------------------------------------------------------

Node* GCharacter::GetFace() const {
    return goCurFace.Get();
}

// Covers the effects copied from skinned parts in every slot; the authored effects list is
// switched by ShowEffect and HideEffect instead.
void GCharacter::SetVisiblePartEffect(bool visible) {
    for (const std::vector<engine::WeakRef<Node>>& slot : partEffects) {
        SetAllActive(slot, visible);
    }
}

void GCharacter::SetVisible(bool visible) {
    // Showing the character also switches on part effects that an earlier
    // SetVisiblePartEffect(false) had hidden, as the last call decides.
    SetVisiblePartEffect(visible);
    // These may hang outside the character, so its own switch would not reach them.
    for (const engine::WeakRef<Node>* mounted : {&goCurBg, &goCurEffect, &goCurHand}) {
        if (Node* live = mounted->Get()) {
            live->SetActive(visible);
        }
    }
    node()->SetActive(visible);
}

void GCharacter::ShowEffect() {
    SetAllActive(effects, true);
}

void GCharacter::HideEffect() {
    SetAllActive(effects, false);
}

void GCharacter::OnCallAnim(const std::string& str) {
    engine::ScriptMessages::Send("MSG_ANIM_STATE", str);
}

// Lets a caller reach OnCallAnim by its name. False tells the caller that the method is not one
// handled here.
bool GCharacter::ReceiveMessage(std::string_view method, std::string_view argument) {
    if (method != "OnCallAnim") {
        return false;
    }
    OnCallAnim(std::string(argument));
    return true;
}

void GCharacter::OnDestroy() {
    // These may live outside the character's subtree; the rest goes with its node.
    DestroyNode(goCurHand);
    DestroyNode(goCurBg);
    DestroyNode(goCurEffect);
    // The combined mesh is an object of its own and not a node in the subtree, so it does not go
    // with the character's node and is destroyed here if it still exists.
    if (engine::Mesh* combined = tempMesh.Get()) {
        engine::Object::DestroyImmediate(combined);
    }
}
