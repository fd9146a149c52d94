#pragma once

#include "character/GCharacterPart.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WeakRef.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class Material;
class Mesh;
class Node;
class SkinnedMeshRenderer;
}  // namespace engine

namespace Swaykit {
class BoneManager;
}

namespace character_detail {
struct CombineLists;
}

// What one skinned mesh renderer brings to Combine: its shared mesh (every sub-mesh it has when
// Combine runs), its materials and the names of its bones, in its bone order.
struct PartInfo {
    struct CombineEntry {
        engine::WeakRef<engine::Mesh> mesh;
    };
    CombineEntry ci;
    std::vector<engine::WeakRef<engine::Material>> mats;
    std::vector<std::string> bonesName;
};

// A dressable 3D character: one shared skeleton under boneRoot and one skinned renderer (rootSMR)
// for the whole body. Clothing parts are merged into the body mesh on the skeleton by Combine,
// bringing along bones the skeleton lacks and effect nodes named "eff"; the other parts are copies
// of their templates hung under named roots. Templates are only read or copied, never destroyed.
//
// Scripts call Init first; the other operations log an error and do nothing before it.
class GCharacter final : public engine::Behaviour {
    ENGINE_COMPONENT(GCharacter)

  public:
    static constexpr int kSlotCount = GCharacterPart::kSlotCount;

    GCharacter();

    void Init();
    // part is a GCharacterPart number; loc picks the hand root for HAND (-1: free at the
    // character's position).
    void AddPart(const std::string& name, int part, int loc, engine::Node* go);
    void RemovePart(int part);
    // Rebuilds the body mesh from the body and every worn skinned part, a sub-mesh for each of
    // theirs, each drawn with the material its renderer gave it. Bones the skeleton lacks are
    // left out of the renderer's list together with their bind poses.
    void Combine();
    engine::Node* GetFace() const;
    void SetVisiblePartEffect(bool visible);
    void SetVisible(bool visible);
    void ShowEffect();
    void HideEffect();
    // Forwards an animation event to the scripts as sendMsg("MSG_ANIM_STATE", str).
    void OnCallAnim(const std::string& str);

    static PartInfo GetPartInfo(const engine::SkinnedMeshRenderer& smr);
    // A copy of go at the top of the scene, at the character's world position.
    engine::Node* AddMountObj(const engine::Node& go);
    // A copy of go under mountRoot, at its local origin, keeping its world scale.
    engine::Node* AddMountObj(const engine::Node& go, engine::Transform* mountRoot);
    void RemoveMountObj(engine::Node* mountGo);
    void AddNewBone(int index, const engine::Transform& bone);
    void AddNewEffect(int index, const engine::Transform& eff);
    void RemoveNewBone(int index);
    void RemoveNewEffect(int index);

    void AddFace(engine::Node* go) { MountInto(goCurFace, go, faceRoot.Get(), "faceRoot"); }
    void AddHair(engine::Node* go) { MountInto(goCurHair, go, hairRoot.Get(), "hairRoot"); }
    void AddWing(engine::Node* go) { MountInto(goCurWing, go, wingRoot.Get(), "wingRoot"); }
    void AddEar(engine::Node* go) { MountInto(goCurEar, go, earRoot.Get(), "earRoot"); }
    void AddNeck(engine::Node* go) { MountInto(goCurNeck, go, neckRoot.Get(), "neckRoot"); }
    // There is no head root: a head hangs with the hair.
    void AddHead(engine::Node* go) { MountInto(goCurHead, go, hairRoot.Get(), "hairRoot"); }
    void AddHand(engine::Node* go, int loc);
    void AddBg(engine::Node* go) { MountFree(goCurBg, go); }
    void AddEffect(engine::Node* go) { MountFree(goCurEffect, go); }
    void RemoveFace() { RemoveMountObj(goCurFace.Get()); }
    void RemoveHair() { RemoveMountObj(goCurHair.Get()); }
    void RemoveWing() { RemoveMountObj(goCurWing.Get()); }
    void RemoveEar() { RemoveMountObj(goCurEar.Get()); }
    void RemoveNeck() { RemoveMountObj(goCurNeck.Get()); }
    void RemoveHead() { RemoveMountObj(goCurHead.Get()); }
    void RemoveBg() { RemoveMountObj(goCurBg.Get()); }
    void RemoveHand() { RemoveMountObj(goCurHand.Get()); }
    void RemoveEffect() { RemoveMountObj(goCurEffect.Get()); }

    bool ReceiveMessage(std::string_view method, std::string_view argument) override;

    // --- Authored (and read and written by scripts) ---
    engine::WeakRef<engine::Transform> boneRoot;
    engine::WeakRef<engine::Transform> faceRoot;
    engine::WeakRef<engine::Transform> hairRoot;
    engine::WeakRef<engine::Transform> wingRoot;
    engine::WeakRef<engine::Transform> earRoot;
    engine::WeakRef<engine::Transform> neckRoot;
    std::vector<engine::WeakRef<engine::Transform>> handRoots;
    // For the scripts; nothing here uses it.
    engine::WeakRef<engine::Transform> cameraRoot;
    engine::WeakRef<engine::SkinnedMeshRenderer> rootSMR;
    std::vector<engine::WeakRef<engine::Node>> effects;

    // --- Built by Init ---
    std::unordered_map<std::string, engine::WeakRef<engine::Transform>> mainBones;
    PartInfo bodyPartInfo;
    std::vector<std::string> curPartName;
    std::vector<std::optional<std::vector<PartInfo>>> allPart;
    std::vector<std::vector<engine::WeakRef<engine::Node>>> partBones;
    std::vector<std::vector<engine::WeakRef<engine::Node>>> partEffects;
    engine::WeakRef<engine::Node> goCurFace;
    engine::WeakRef<engine::Node> goCurHair;
    engine::WeakRef<engine::Node> goCurWing;
    engine::WeakRef<engine::Node> goCurEar;
    engine::WeakRef<engine::Node> goCurNeck;
    engine::WeakRef<engine::Node> goCurHead;
    engine::WeakRef<engine::Node> goCurBg;
    engine::WeakRef<engine::Node> goCurEffect;
    engine::WeakRef<engine::Node> goCurHand;
    engine::WeakRef<Swaykit::BoneManager> boneManager;
    // The body mesh made by the last Combine; the character's own.
    engine::WeakRef<engine::Mesh> tempMesh;

  protected:
    void OnDestroy() override;

  private:
    bool RequireInit(std::string_view operation) const;
    // rootName says, in the warning, which mount root the character lacks.
    void MountInto(engine::WeakRef<engine::Node>& field, engine::Node* go, engine::Transform* root,
                   std::string_view rootName);
    void MountFree(engine::WeakRef<engine::Node>& field, engine::Node* go);
    void AddSkinnedPart(int index, const engine::Node& go);
    // The skeleton bone named like original's parent; null, with a warning, when there is none.
    engine::Transform* SkeletonParentOf(std::string_view what, int index,
                                        const engine::Transform& original) const;
    // A copy of original's node under parent, with original's name and local placement.
    static engine::Node* CopyOnto(engine::Transform& parent, const engine::Transform& original);
    void AppendPart(const PartInfo& info, bool reportMissing, character_detail::CombineLists& lists) const;

    bool initialized_ = false;
};
