/*
 * Exposes the dressable character and its part numbers to scripts through two registration
 * functions. Each one builds a script class in the given registry as a single chain, where a Doc
 * call describes the entry just before it. AddPart alone is bound through a lambda, because
 * scripts may pass several kinds of engine object that PartTemplate first reduces to a node. A
 * script calls Init, then AddPart for each piece, then Combine, since skinned pieces do not show
 * until the body mesh is rebuilt.
 */
#include "character/GCharacter.h"
#include "character/GCharacterPart.h"
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/scene/Node.h"
#include "luabind/engine/EngineBinding.h"

#include <stdexcept>

namespace {

// Scripts hand a part as whatever they loaded: a template asset, a node, or a component on one.
engine::Node* PartTemplate(engine::Object* go) {
    // Null is passed on as a null node and not raised as an error, so GCharacter::AddPart is the
    // one that deals with it.
    if (go == nullptr) {
        return nullptr;
    }
    if (auto* node = dynamic_cast<engine::Node*>(go)) {
        return node;
    }
    // A component stands for the whole node it sits on, so passing a renderer, for instance, wears
    // its node with everything below it.
    if (auto* component = dynamic_cast<engine::Component*>(go)) {
        return component->node();
    }
    // The prototype itself is handed on, with no copy made here. The character only reads or
    // copies templates, so one asset can dress several characters.
    if (auto* asset = dynamic_cast<engine::NodeTemplateAsset*>(go)) {
        return asset->Prototype();
    }
    // Reached only by a non-null object of none of the three kinds. The throw happens while the
    // arguments of self.AddPart are being worked out, so the character is left as it was.
    throw std::runtime_error("GCharacter.AddPart: go must be a node, a component or a node template");
}

}  // namespace

// The quoted method names are what scripts call, so a C++ method can be renamed freely while its
// string stays the same. The mount helpers such as AddFace and AddMountObj are not bound here;
// scripts reach mounted parts through AddPart and RemovePart.
void RegisterGCharacter(luabind::Registry& registry) {
    using C = GCharacter;
    // The AddPart lambda takes engine::Object* because a Node* parameter would shut out components
    // and template assets.
    luabind::ComponentClass<C>(registry, "GCharacter")
        .Base<engine::Behaviour>()
        .Doc(
            "A dressable character: skinned parts merged into one body mesh on a shared skeleton, other "
            "parts "
            "mounted under named roots.")
        .Fields()
        .FieldDoc("boneRoot", "Root transform of the shared skeleton.")
        .FieldDoc("faceRoot", "Where a FACE part hangs.")
        .FieldDoc("hairRoot", "Where HAIR and HEAD parts hang.")
        .FieldDoc("wingRoot", "Where a WING part hangs.")
        .FieldDoc("earRoot", "Where an EAR part hangs.")
        .FieldDoc("neckRoot", "Where a NECK part hangs.")
        .FieldDoc("handRoots", "The hand transforms a HAND part's loc picks (two entries unless authored).")
        .FieldDoc("cameraRoot", "A transform kept for the scripts; the character does not use it.")
        .FieldDoc("rootSMR", "The body's SkinnedMeshRenderer; Combine gives it the dressed mesh.")
        .FieldDoc("effects", "Nodes ShowEffect and HideEffect switch on and off.")
        .Method("Init", &C::Init)
        .Doc("",
             "Reads the skeleton and the body; call it before anything else. Called again, it forgets the "
             "worn parts and takes off the bones and effects they brought.")
        .Method("AddPart", [](C& self, const std::string& name, int part, int loc,
                              engine::Object* go) { self.AddPart(name, part, loc, PartTemplate(go)); })
        .Doc("name, part, loc, go",
             "Wears go (a node template) as part (a GCharacterPart number); loc picks the hand root for "
             "HAND, -1 "
             "puts the item at the character's position. Skinned parts show after Combine.")
        .Method("RemovePart", &C::RemovePart)
        .Doc("part", "Takes off the part in that slot, with the bones and effects it brought.")
        .Method("Combine", &C::Combine)
        .Doc("", "Rebuilds the body mesh from the body and every worn skinned part.")
        .Method("GetFace", &C::GetFace)
        .Doc("-> Node", "The mounted face, or nil.")
        .Method("SetVisiblePartEffect", &C::SetVisiblePartEffect)
        .Doc("visible", "Switches the effects the worn parts brought on or off.")
        .Method("SetVisible", &C::SetVisible)
        .Doc("visible", "Shows or hides the character with its part effects, hand item and free mounts.")
        .Method("ShowEffect", &C::ShowEffect)
        .Doc("", "Switches every node of effects on.")
        .Method("HideEffect", &C::HideEffect)
        .Doc("", "Switches every node of effects off.")
        .Method("OnCallAnim", &C::OnCallAnim)
        .Doc("str", "Sends sendMsg(\"MSG_ANIM_STATE\", str); the character's animation events call it.");
}

// The values come from GCharacterPart, but the numbers in the Doc texts are typed by hand and have
// to be changed along with them. The slot is the number minus FACE: SHOES is 17 - 10 = slot 7, and
// LENGTH gives 25 - 10 = 15 slots.
void RegisterGCharacterPart(luabind::Registry& registry) {
    using P = GCharacterPart;
    // The six parts described as merged, DRESS to SHOES, are exactly the range 12 to 17 that
    // IsSkinned accepts, so a change to that range also makes these texts out of date.
    luabind::Class<P>(registry, "GCharacterPart")
        .Constructor<>()
        .Doc("The part numbers of GCharacter.AddPart and RemovePart.")
        .Constant("FACE", P::FACE)
        .Doc("A face, under faceRoot (10).")
        .Constant("HAIR", P::HAIR)
        .Doc("Hair, under hairRoot (11).")
        .Constant("DRESS", P::DRESS)
        .Doc("A dress, merged into the body (12).")
        .Constant("UPPER", P::UPPER)
        .Doc("An upper garment, merged into the body (13).")
        .Constant("LOWER", P::LOWER)
        .Doc("A lower garment, merged into the body (14).")
        .Constant("SLEEVE", P::SLEEVE)
        .Doc("Sleeves, merged into the body (15).")
        .Constant("SOCKS", P::SOCKS)
        .Doc("Socks, merged into the body (16).")
        .Constant("SHOES", P::SHOES)
        .Doc("Shoes, merged into the body (17).")
        .Constant("WING", P::WING)
        .Doc("Wings, under wingRoot (18).")
        .Constant("HEAD", P::HEAD)
        .Doc("Headwear, under hairRoot (19).")
        .Constant("EAR", P::EAR)
        .Doc("Ear wear, under earRoot (20).")
        .Constant("NECK", P::NECK)
        .Doc("Neck wear, under neckRoot (21).")
        .Constant("HAND", P::HAND)
        .Doc("A hand item, under handRoots[loc] or free (22).")
        .Constant("BG", P::BG)
        .Doc("A background, free at the character's position (23).")
        .Constant("EFFECT", P::EFFECT)
        .Doc("An effect, free at the character's position (24).")
        .Constant("LENGTH", P::LENGTH)
        .Doc("The end marker, not a part (25).");
}
