// Character assembly on a skeleton built in code, with part templates that live outside any loaded
// scene, as loaded templates do.
#include "character/BoneManager.h"
#include "character/GCharacter.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptMessages.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Node;
using engine::Transform;
using P = GCharacterPart;

// Creates the child where its parent lives: in the scene if the parent is in one, otherwise
// detached, so that templates built with it stay outside any scene. The position is set after
// parenting and is therefore relative to the parent.
Node* Child(Node* parent, const std::string& name, glm::vec3 local = glm::vec3(0.0f)) {
    Node* node = parent->scene() != nullptr ? Node::Create(name) : Node::CreateDetached(name);
    node->transform()->SetParent(parent->transform(), false);
    node->transform()->SetLocalPosition(local);
    return node;
}

// A triangle per bone, each vertex weighted to its bone.
engine::Mesh* SkinMesh(const std::string& name, int bones) {
    auto mesh = std::make_unique<engine::Mesh>(name);
    std::vector<glm::vec3> vertices;
    std::vector<engine::BoneWeight> weights;
    std::vector<std::uint32_t> indices;
    for (int b = 0; b < bones; ++b) {
        for (int v = 0; v < 3; ++v) {
            // Bone b gets vertices 3b to 3b + 2 at (0, b), (1, b) and (2, b). With three bones,
            // vertices 6 to 8 belong to bone 2, which is why tests find the bone of a vertex by
            // dividing by 3.
            vertices.emplace_back(static_cast<float>(v), static_cast<float>(b), 0.0f);
            engine::BoneWeight weight;
            weight.boneIndex = glm::u16vec4(static_cast<std::uint16_t>(b), 0, 0, 0);
            weight.weight = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
            weights.push_back(weight);
            indices.push_back(static_cast<std::uint32_t>(vertices.size() - 1));
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetBoneWeights(weights);
    // Identity bind poses make each vertex count as given in its bone's own space, so the expected
    // world position is simply the bone's matrix times the vertex.
    mesh->SetBindposes(std::vector<glm::mat4>(static_cast<size_t>(bones), glm::mat4(1.0f)));
    engine::SubMeshDescriptor sub;
    sub.indexCount = static_cast<std::uint32_t>(indices.size());
    mesh->SetIndexBuffer(indices, {sub});
    // The registry takes ownership; callers hold a plain pointer that lasts until the object is
    // destroyed.
    return engine::AssetRegistry::Adopt(std::move(mesh));
}

engine::Material* MakeMaterial(const std::string& name) {
    return engine::AssetRegistry::Adopt(std::make_unique<engine::Material>(nullptr, name));
}

struct RecordingSink final : engine::ScriptMessageSink {
    std::vector<std::pair<std::string, std::string>> messages;
    void SendMessage(const std::string& name, const std::optional<std::string>& text) override {
        messages.emplace_back(name, text.value_or("<none>"));
    }
    void CallFunction(const std::string&, const std::vector<engine::ScriptArgument>&) override {}
};

// Gives each test an initialised character with the skeleton Root, A, Head and a body of three
// bones, nine vertices and one material. Expected counts in the tests build on these numbers: the
// first part's bones start at index 3 and its vertices at 9.
class GCharacterTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = Node::Create("Character");
        // Away from the origin, so that a mount placed at the character can be told from one left
        // at zero.
        root->transform()->SetPosition({3.0f, 0.0f, 1.0f});
        Node* bones = Child(root, "Root");
        Node* a = Child(bones, "A", {0.0f, 1.0f, 0.0f});
        Node* head = Child(a, "Head", {0.0f, 1.0f, 0.0f});
        Node* body = Child(root, "Body");
        bodyMaterial = MakeMaterial("skin");
        auto* smr = body->AddComponent<engine::SkinnedMeshRenderer>();
        smr->SetSharedMesh(SkinMesh("body", 3));
        // This order fixes the front of the combined bone list: 0 is Root, 1 is A and 2 is Head.
        smr->SetBones({bones->transform(), a->transform(), head->transform()});
        smr->SetSharedMaterials({bodyMaterial});
        character = root->AddComponent<GCharacter>();
        character->boneRoot = bones->transform();
        character->faceRoot = Child(head, "FaceRoot")->transform();
        character->hairRoot = Child(head, "HairRoot")->transform();
        character->handRoots = {Child(a, "HandL")->transform(), Child(a, "HandR")->transform()};
        character->rootSMR = smr;
        // Runs last because it reads the references set above; the bones under boneRoot are
        // entered by name in mainBones, which AddPart later matches part bones against.
        character->Init();
    }

    // A skinned part in a detached template: its own copy of the skeleton down to A, with B and C
    // below A that the character lacks, an " EFF " node under B and a node that merely starts so.
    Node* ChainPart(const std::string& name) {
        Node* part = Node::CreateDetached(name);
        Node* a = Child(Child(part, "Root"), "A", {0.0f, 1.0f, 0.0f});
        Node* b = Child(a, "B", {0.5f, 0.0f, 0.0f});
        b->transform()->SetLocalEulerAngles({0.0f, 0.0f, 20.0f});
        Node* c = Child(b, "C", {0.5f, 0.0f, 0.0f});
        Child(b, " EFF ", {0.0f, 0.2f, 0.0f});
        Child(a, "effect");
        auto* smr = Child(part, "Mesh")->AddComponent<engine::SkinnedMeshRenderer>();
        smr->SetSharedMesh(SkinMesh(name, 3));
        // A has a namesake on the character and is matched to it, while B and C must be copied.
        // The mesh has one triangle on each of the three.
        smr->SetBones({a->transform(), b->transform(), c->transform()});
        smr->SetSharedMaterials({MakeMaterial(name)});
        return part;
    }

    // Looks a bone up by name without adding an entry, and gives null for a name that is not
    // there, so tests can check both presence and removal.
    Transform* Bone(const std::string& name) const {
        auto found = character->mainBones.find(name);
        return found != character->mainBones.end() ? found->second.Get() : nullptr;
    }

    Node* root = nullptr;
    GCharacter* character = nullptr;
    engine::Material* bodyMaterial = nullptr;
};

// Follows one skinned part through its life: AddPart copies the bones the skeleton lacks, Combine
// puts them in the renderer's list, and RemovePart takes them off again, leaving the template as
// it was.
TEST_F(GCharacterTest, ASkinnedPartCopiesItsBoneChainOntoTheSkeletonAndTakesItAway) {
    Node* dress = ChainPart("dress");
    character->AddPart("dress01", P::DRESS, 0, dress);
    Transform* b = Bone("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parent(), Bone("A"));
    EXPECT_TRUE(b->node()->scene() != nullptr);
    EXPECT_EQ(b->name(), "B");
    EXPECT_NEAR(b->localEulerAngles().z, 20.0f, 1e-3f);
    ASSERT_NE(Bone("C"), nullptr);
    EXPECT_EQ(Bone("C")->parent(), b);
    // Index 2 is the DRESS slot, here and in allPart, partBones and partEffects; UPPER is index 3.
    EXPECT_EQ(character->curPartName[2], "dress01");
    // The template is only read.
    EXPECT_EQ(dress->transform()->Find("Root/A/B")->childCount(), 2);

    character->Combine();
    engine::SkinnedMeshRenderer* smr = character->rootSMR.Get();
    // The part's list is appended to the body's without merging, 3 + 3 = 6, so A stands at index 1
    // for the body and again at index 3 for the part.
    ASSERT_EQ(smr->bones().size(), 6u);
    EXPECT_EQ(smr->bones()[3], Bone("A"));
    EXPECT_EQ(smr->bones()[4], b);
    EXPECT_EQ(smr->bones()[5], Bone("C"));
    EXPECT_EQ(smr->sharedMesh()->subMeshCount(), 2);
    EXPECT_EQ(smr->sharedMesh()->bindposes().size(), 6u);
    ASSERT_EQ(smr->sharedMaterials().size(), 2u);
    EXPECT_EQ(smr->sharedMaterials()[0], bodyMaterial);

    // Held weakly because the name disappears from mainBones as soon as the part is removed, while
    // the node itself is only expected to be gone after the next Step.
    engine::WeakRef<Node> copy = b->node();
    character->RemovePart(P::DRESS);
    EXPECT_EQ(Bone("B"), nullptr);
    EXPECT_EQ(Bone("C"), nullptr);
    EXPECT_NE(Bone("A"), nullptr);
    EXPECT_TRUE(character->curPartName[2].empty());
    EXPECT_FALSE(character->allPart[2].has_value());
    Step();
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_NE(dress->transform()->Find("Root/A/B"), nullptr);
}

TEST_F(GCharacterTest, EffNodesMatchTrimmedAndCaseBlindOnly) {
    character->AddPart("dress01", P::DRESS, 0, ChainPart("dress"));
    // Only " EFF " counts. The node called "effect" starts with the same letters but is not equal
    // to "eff" once trimmed and lowercased.
    ASSERT_EQ(character->partEffects[2].size(), 1u);
    Node* eff = character->partEffects[2][0].Get();
    EXPECT_EQ(eff->name(), " EFF ");
    EXPECT_EQ(eff->transform()->parent(), Bone("B"));
    // The copy of B brings its own " EFF " child into mainBones; the effect copy is not entered.
    EXPECT_NE(Bone(" EFF "), eff->transform());
    EXPECT_EQ(character->mainBones.count("effect"), 0u);
    character->SetVisiblePartEffect(false);
    EXPECT_FALSE(eff->activeSelf());
}

TEST_F(GCharacterTest, ASecondPartInTheSameSlotReplacesTheFirstsBones) {
    character->AddPart("dress01", P::DRESS, 0, ChainPart("dress"));
    // Both references are taken before the second AddPart, since afterwards the name B and the
    // effect slot lead to the new copies.
    engine::WeakRef<Node> firstB = Bone("B")->node();
    engine::WeakRef<Node> firstEff = character->partEffects[2][0];
    character->AddPart("dress02", P::DRESS, 0, ChainPart("dress2"));
    Step();
    EXPECT_EQ(firstB.Get(), nullptr);
    EXPECT_EQ(firstEff.Get(), nullptr);
    ASSERT_NE(Bone("B"), nullptr);
    // Two bones were copied but one is recorded: C hangs under B, so the top of the copied chain
    // is enough to remove both.
    EXPECT_EQ(character->partBones[2].size(), 1u);
    EXPECT_EQ(character->curPartName[2], "dress02");
}

TEST_F(GCharacterTest, CombineAloneKeepsTheBodyAndDestroysThePreviousMeshAtOnce) {
    character->Combine();
    engine::SkinnedMeshRenderer* smr = character->rootSMR.Get();
    engine::WeakRef<engine::Mesh> first = character->tempMesh;
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_EQ(smr->sharedMesh(), first.Get());
    EXPECT_EQ(smr->sharedMesh()->subMeshCount(), 1);
    // Three bones with three vertices each, all from the body, as no part is worn.
    EXPECT_EQ(smr->sharedMesh()->vertexCount(), 9);
    EXPECT_EQ(smr->bones().size(), 3u);
    EXPECT_EQ(smr->sharedMaterials(), std::vector<engine::Material*>{bodyMaterial});
    character->Combine();
    // There is no Step before this check, so the old mesh has to be destroyed within Combine
    // itself and not at the end of a frame.
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(smr->sharedMesh(), character->tempMesh.Get());
}

TEST_F(GCharacterTest, MissingPartBonesAreReportedAndSkipped) {
    Node* odd = ChainPart("odd");
    // Z hangs under a bone the skeleton does not know: not copied, then reported by Combine.
    Node* z = Child(Child(odd, "Stray"), "Z");
    auto* smr = odd->transform()->Find("Mesh")->node()->GetComponent<engine::SkinnedMeshRenderer>();
    std::vector<Transform*> bones = smr->bones();
    // Z is added only to the bone list. The mesh still weights its vertices to the first three
    // bones, so leaving Z out affects no vertex.
    bones.push_back(z->transform());
    smr->SetBones(bones);
    character->AddPart("odd", P::UPPER, 0, odd);
    engine::ScopedLogCapture log;
    character->Combine();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "not part bone:Z"));
    // The body's three bones and the part's A, B and C; Z would have been the seventh.
    EXPECT_EQ(character->rootSMR->bones().size(), 6u);
}

// Where the renderer puts a vertex of its mesh: each bone moves its share from the bind pose to
// where the bone is; a bind pose without a bone holds its share at the renderer.
glm::vec3 SkinnedPosition(const engine::SkinnedMeshRenderer& smr, int vertex) {
    const engine::Mesh& mesh = *smr.sharedMesh();
    const engine::BoneWeight& weight = mesh.boneWeights().at(static_cast<size_t>(vertex));
    glm::vec4 sum(0.0f);
    for (int i = 0; i < 4; ++i) {
        const std::size_t bone = weight.boneIndex[i];
        EXPECT_LT(bone, mesh.bindposes().size());
        // An index past the end of the bone list is legal here as long as a bind pose exists for
        // it; the renderer's own matrix then stands in for the bone.
        const glm::mat4 place = bone < smr.bones().size() ? smr.bones()[bone]->localToWorldMatrix()
                                                          : smr.transform()->localToWorldMatrix();
        // Read from the right: the bind pose takes the vertex into the bone's space, then the
        // bone's matrix takes it to the world. Influences that SkinMesh leaves unused have weight
        // 0 and add nothing.
        sum += weight.weight[i] * (place * mesh.bindposes()[bone] * glm::vec4(mesh.vertices()[vertex], 1.0f));
    }
    return glm::vec3(sum);
}

TEST_F(GCharacterTest, ABoneLeftOutOfTheListLeavesNoBindPoseAndLaterVerticesKeepTheirBones) {
    // The part's renderer: A, then Z (under a bone the skeleton lacks, so never copied), then Head;
    // a triangle on each, with bind poses that tell them apart.
    Node* part = Node::CreateDetached("cape");
    Node* a = Child(Child(part, "Root"), "A", {0.0f, 1.0f, 0.0f});
    Node* head = Child(a, "Head", {0.0f, 1.0f, 0.0f});
    Node* z = Child(Child(part, "Stray"), "Z");
    engine::Mesh* mesh = SkinMesh("cape", 3);
    mesh->SetBindposes({glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0)),
                        glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)),
                        glm::translate(glm::mat4(1.0f), glm::vec3(0, -2, 0))});
    auto* smr = Child(part, "Mesh")->AddComponent<engine::SkinnedMeshRenderer>();
    smr->SetSharedMesh(mesh);
    smr->SetBones({a->transform(), z->transform(), head->transform()});
    character->AddPart("cape", P::UPPER, 0, part);
    // Without this turn the test could not see a mix-up of A and Head: A sits at height 1 with a
    // bind pose of -1, Head at height 2 with -2, so both would place their vertices in the same
    // spot.
    Bone("Head")->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    character->Combine();

    engine::SkinnedMeshRenderer& body = *character->rootSMR.Get();
    const engine::Mesh& combined = *body.sharedMesh();
    // Z is missing between the last two, so the part's Head is at index 4. Merely adding 3 to its
    // old index 2 would give 5, the pose kept for Z's vertices, and its triangle would stay behind
    // when Head turns.
    const std::vector<Transform*> bones{Bone("Root"), Bone("A"), Bone("Head"), Bone("A"), Bone("Head")};
    EXPECT_EQ(body.bones(), bones);
    // One bind pose per bone, and one past them for the vertices of Z.
    ASSERT_EQ(combined.bindposes().size(), bones.size() + 1);
    // The part's vertices come after the body's 9: three on A, three on Z, three on Head.
    const glm::mat4 placed[3] = {Bone("A")->localToWorldMatrix() * mesh->bindposes()[0],
                                 body.transform()->localToWorldMatrix(),
                                 Bone("Head")->localToWorldMatrix() * mesh->bindposes()[2]};
    for (int v = 9; v < 18; ++v) {
        const glm::vec3 local = mesh->vertices()[static_cast<size_t>(v - 9)];
        // (v - 9) / 3 picks the triangle's bone: vertices 9 to 11 give 0 for A, 12 to 14 give 1
        // for Z, and 15 to 17 give 2 for Head.
        const glm::vec3 want = glm::vec3(placed[(v - 9) / 3] * glm::vec4(local, 1.0f));
        const glm::vec3 got = SkinnedPosition(body, v);
        EXPECT_NEAR(glm::distance(got, want), 0.0f, 1e-4f) << "vertex " << v;
    }
}

TEST_F(GCharacterTest, CombiningMoreBonesThanAVertexCanNameKeepsTheMeshAndSaysSo) {
    character->Combine();
    engine::WeakRef<engine::Mesh> dressed = character->tempMesh;
    // Two parts of 33,000 bones each (all on A): 66,003 with the body's, past 16-bit indices.
    for (const char* name : {"robe", "cloak"}) {
        Node* part = Node::CreateDetached(name);
        Node* a = Child(Child(part, "Root"), "A", {0.0f, 1.0f, 0.0f});
        auto* smr = Child(part, "Mesh")->AddComponent<engine::SkinnedMeshRenderer>();
        smr->SetSharedMesh(SkinMesh(name, 33000));
        // The same transform 33,000 times. Entries are counted, not distinct bones, so a skeleton
        // with one shared bone is enough to reach the limit.
        smr->SetBones(std::vector<Transform*>(33000, a->transform()));
        // The two parts need different slots; in the same one the cloak would replace the robe and
        // the total would stay at 33,003.
        character->AddPart(name, std::string(name) == "robe" ? P::DRESS : P::UPPER, 0, part);
    }
    engine::ScopedLogCapture log;
    character->Combine();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "would have 66003 bones, more than the 65534"));
    // A refused Combine must leave the character as it was. The limit therefore has to be checked
    // before the previous mesh is destroyed or the renderer's mesh and bone list are touched.
    EXPECT_EQ(character->tempMesh.Get(), dressed.Get());
    EXPECT_EQ(character->rootSMR->sharedMesh(), dressed.Get());
    EXPECT_EQ(character->rootSMR->bones().size(), 3u);

    // One part of 33,000 bones in two sub-meshes: few enough bones, but CombineMeshes would
    // append its 33,000 bind poses twice and wrap the indices of the second copy.
    character->RemovePart(P::UPPER);
    engine::Mesh* robe = character->allPart[2]->front().ci.mesh.Get();
    // The bone count is now 3 + 33,000 = 33,003, well within its limit, but bind poses are counted
    // per sub-mesh: 3 + 2 * 33,000 = 66,003.
    robe->SetSubMeshCount(2);
    character->Combine();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                              "have 66003 bind poses with their sub-meshes, more than the 65536"));
    EXPECT_EQ(character->rootSMR->sharedMesh(), dressed.Get());
}

TEST_F(GCharacterTest, APartWhoseMeshIsGoneBringsNoBonesToTheList) {
    character->AddPart("dress01", P::DRESS, 0, ChainPart("dress"));
    character->AddPart("coat01", P::UPPER, 0, ChainPart("coat"));
    // Destroys the mesh while the part is still worn, so the slot remains filled but its mesh
    // reference is null when Combine reads it.
    engine::Object::DestroyImmediate(character->allPart[2]->front().ci.mesh.Get());
    // Turning A also moves the bones below it, so vertices tied to the wrong bone end up in
    // visibly wrong places.
    Bone("A")->SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    character->Combine();
    engine::SkinnedMeshRenderer& body = *character->rootSMR.Get();
    // The body's three bones, then the coat's: the dress adds neither bones, vertices nor a
    // material that would shift the coat's.
    ASSERT_EQ(body.bones().size(), 6u);
    EXPECT_EQ(body.sharedMaterials(),
              (std::vector<engine::Material*>{bodyMaterial, character->allPart[3]->front().mats[0].Get()}));
    ASSERT_EQ(body.sharedMesh()->vertexCount(), 18);
    for (int v = 9; v < 18; ++v) {
        const engine::Mesh& coat = *character->allPart[3]->front().ci.mesh.Get();
        // The coat's bones follow directly after the body's three. Vertex 13, for example, gives 3
        // + 4 / 3 = 4, the coat's second bone. Had the dress left its bones in the list, the
        // coat's indices would be off by three.
        const Transform* bone = body.bones()[static_cast<size_t>(3 + (v - 9) / 3)];
        const glm::vec3 want =
            glm::vec3(bone->localToWorldMatrix() * glm::vec4(coat.vertices()[v - 9], 1.0f));
        EXPECT_NEAR(glm::distance(SkinnedPosition(body, v), want), 0.0f, 1e-4f) << "vertex " << v;
    }
}

TEST_F(GCharacterTest, EachSubMeshOfAPartKeepsTheMaterialOfItsNumber) {
    struct Case {
        int subMeshes;
        int materials;
        // The part's material each of its sub-meshes is drawn with; -1: none.
        std::vector<int> drawn;
    };
    // Covers as many materials as sub-meshes, one too many, too few, and none. A surplus material
    // is dropped, and a missing one becomes a null entry, so that the list keeps one entry per
    // sub-mesh.
    const Case cases[] = {{2, 2, {0, 1}}, {2, 3, {0, 1}}, {3, 1, {0, -1, -1}}, {1, 0, {-1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subMeshes << " sub-meshes, " << c.materials << " materials");
        Node* part = ChainPart("cape");
        auto* smr = part->transform()->Find("Mesh")->node()->GetComponent<engine::SkinnedMeshRenderer>();
        engine::Mesh* mesh = smr->sharedMesh();
        // The part's three triangles dealt out over the sub-meshes.
        std::vector<std::vector<std::uint32_t>> triangles(static_cast<size_t>(c.subMeshes));
        for (std::uint32_t t = 0; t < 3; ++t) {
            // Deals the triangles out in turn: with two sub-meshes, triangles 0 and 2 go to the
            // first and triangle 1 to the second.
            triangles[t % static_cast<std::uint32_t>(c.subMeshes)].insert(
                triangles[t % static_cast<std::uint32_t>(c.subMeshes)].end(), {3 * t, 3 * t + 1, 3 * t + 2});
        }
        // The count has to be raised first, because SetTriangles below addresses sub-meshes by
        // number.
        mesh->SetSubMeshCount(c.subMeshes);
        for (int sub = 0; sub < c.subMeshes; ++sub) {
            ASSERT_TRUE(mesh->SetTriangles(triangles[static_cast<size_t>(sub)], sub));
        }
        std::vector<engine::Material*> materials;
        for (int m = 0; m < c.materials; ++m) {
            materials.push_back(MakeMaterial("cape" + std::to_string(m)));
        }
        smr->SetSharedMaterials(materials);
        character->AddPart("cape", P::UPPER, 0, part);
        // Each pass combines again on the same character. The body still gives 9 vertices and the
        // cape 9, since AddPart replaced the previous cape in its slot and Combine starts from the
        // body alone, not from its last result.
        character->Combine();

        const engine::SkinnedMeshRenderer& body = *character->rootSMR.Get();
        const engine::Mesh& combined = *body.sharedMesh();
        ASSERT_EQ(combined.subMeshCount(), 1 + c.subMeshes);
        EXPECT_EQ(combined.vertexCount(), 9 + 9);
        std::vector<engine::Material*> want{bodyMaterial};
        for (int index : c.drawn) {
            want.push_back(index >= 0 ? materials[static_cast<size_t>(index)] : nullptr);
        }
        EXPECT_EQ(body.sharedMaterials(), want);
        for (int sub = 0; sub < c.subMeshes; ++sub) {
            std::vector<std::uint32_t> shifted = triangles[static_cast<size_t>(sub)];
            for (std::uint32_t& index : shifted) {
                // The body's 9 vertices come first in the combined mesh, so index 0 of the part
                // becomes 9.
                index += 9;
            }
            EXPECT_EQ(combined.GetIndices(1 + sub), shifted) << "sub-mesh " << sub;
        }
        // Each of the part's bones once: A, B and C after the body's three.
        EXPECT_EQ(body.bones().size(), 6u);
        EXPECT_EQ(combined.bindposes().size(), 6u);
    }
}

TEST_F(GCharacterTest, MountedPartsHangUnderTheirRoots) {
    Node* face = Node::CreateDetached("Face");
    // A position that must not survive: mounting sets the copy to zero under its root, as checked
    // below.
    face->transform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
    character->AddPart("face01", P::FACE, 0, face);
    // The same template is mounted twice, and each time the character gets a new copy; the first
    // is held weakly to see it go.
    engine::WeakRef<Node> first = character->GetFace();
    character->AddPart("face02", P::FACE, 0, face);
    Node* second = character->GetFace();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.Get());
    EXPECT_EQ(second->transform()->parent(), character->faceRoot.Get());
    EXPECT_EQ(second->transform()->localPosition(), glm::vec3(0.0f));
    Step();
    EXPECT_EQ(first.Get(), nullptr);

    character->AddPart("hat", P::HEAD, 0, Node::CreateDetached("Hat"));
    EXPECT_EQ(character->goCurHead->transform()->parent(), character->hairRoot.Get());

    // Hand number -1 means no hand: the sword gets no parent and is placed at the character's own
    // position, set to (3, 0, 1) in SetUp.
    character->AddPart("sword", P::HAND, -1, Node::CreateDetached("Sword"));
    EXPECT_EQ(character->goCurHand->transform()->parent(), nullptr);
    EXPECT_EQ(character->goCurHand->transform()->position(), glm::vec3(3.0f, 0.0f, 1.0f));
    character->AddPart("sword", P::HAND, 1, Node::CreateDetached("Sword"));
    EXPECT_EQ(character->goCurHand->transform()->parent(), character->handRoots[1].Get());

    engine::ScopedLogCapture log;
    // There are two hand roots, so 5 is out of range. The slot ends up empty, not holding the
    // sword from the call before, so a failed mount still takes off what was there.
    character->AddPart("sword", P::HAND, 5, Node::CreateDetached("Sword"));
    EXPECT_EQ(character->goCurHand.Get(), nullptr);
    EXPECT_TRUE(
        log->Contains(engine::LogLevel::Warning, "no mount point for it (handRoots[5] of 2 is not set)"));
    character->wingRoot = nullptr;
    character->AddPart("wings", P::WING, 0, Node::CreateDetached("Wings"));
    EXPECT_TRUE(
        log->Contains(engine::LogLevel::Warning,
                      "'Wings' not mounted: Character has no mount point for it (wingRoot is not set)"));

    character->RemovePart(P::FACE);
    Step();
    EXPECT_EQ(character->GetFace(), nullptr);
}

TEST_F(GCharacterTest, PartNumbersOutsideTheSlotsAreRefused) {
    // One below the first slot, the first number past the last, and one far outside. The error
    // ends with the part number and the 3 passed as fourth argument's neighbour, as in "bad 40 3".
    for (int part : {P::FACE - 1, P::LENGTH, 40}) {
        engine::ScopedLogCapture log;
        character->AddPart("bad", part, 3, Node::CreateDetached("Bad"));
        EXPECT_TRUE(
            log->Contains(engine::LogLevel::Error, "超出部件范围! bad " + std::to_string(part) + " 3"));
    }
    // A refused part must leave no trace in the names of the worn parts.
    for (const std::string& name : character->curPartName) {
        EXPECT_TRUE(name.empty());
    }
}

TEST_F(GCharacterTest, SetVisibleSwitchesTheCharacterAndEverythingItMounted) {
    character->AddPart("dress01", P::DRESS, 0, ChainPart("dress"));
    character->AddPart("bg", P::BG, 0, Node::CreateDetached("Bg"));
    character->AddPart("fx", P::EFFECT, 0, Node::CreateDetached("Fx"));
    // Mounted free, so it is not below the root. Switching the root off would not reach it, and
    // SetVisible has to switch it separately.
    character->AddPart("sword", P::HAND, -1, Node::CreateDetached("Sword"));
    character->SetVisible(false);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(character->goCurBg->activeSelf());
    EXPECT_FALSE(character->goCurEffect->activeSelf());
    EXPECT_FALSE(character->goCurHand->activeSelf());
    EXPECT_FALSE(character->partEffects[2][0]->activeSelf());
    character->SetVisible(true);
    EXPECT_TRUE(root->activeSelf());
    Node* glow = Child(root, "Glow");
    // The null entry checks that HideEffect and ShowEffect pass over effects that are not set.
    character->effects = {glow, nullptr};
    character->HideEffect();
    EXPECT_FALSE(glow->activeSelf());
    character->ShowEffect();
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_TRUE(character->goCurHand->activeSelf());

    // Destroying the character takes its free mounts along, though they hang outside it.
    engine::WeakRef<Node> hand = character->goCurHand;
    engine::WeakRef<engine::Mesh> mesh;
    character->Combine();
    // The combined mesh is an asset and not a node below the root, so the character has to release
    // it itself when it is destroyed.
    mesh = character->tempMesh;
    Node::DestroyImmediate(root);
    Step();
    EXPECT_EQ(hand.Get(), nullptr);
    EXPECT_EQ(mesh.Get(), nullptr);
}

TEST_F(GCharacterTest, CombineAsksTheSpringBonesToRefresh) {
    auto* manager = root->AddComponent<Swaykit::BoneManager>();
    // The fixture's Init ran before this component was added, so Init must run again to find it.
    character->Init();
    EXPECT_EQ(character->boneManager.Get(), manager);
    character->Combine();
    // Checked without a Step in between, so the flag is seen as Combine left it.
    EXPECT_TRUE(manager->isRefersh);
}

TEST_F(GCharacterTest, InitReportsDuplicateBoneNamesAndKeepsTheFirst) {
    Transform* first = Bone("A");
    // A second A, directly under the root bone and after the first among its children.
    Child(character->boneRoot->node(), "A");
    engine::ScopedLogCapture log;
    character->Init();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "重复骨骼名A"));
    // The later bone is reported but does not replace the entry, so parts keep attaching to the
    // first A.
    EXPECT_EQ(Bone("A"), first);
}

TEST_F(GCharacterTest, InitAgainTakesOffTheBonesAndEffectsOfThePartsItForgets) {
    character->AddPart("dress01", P::DRESS, 0, ChainPart("dress"));
    engine::WeakRef<Node> copy = Bone("B")->node();
    engine::WeakRef<Node> eff = character->partEffects[2][0];
    // Init clears the slots and gathers the skeleton anew. The copied bones must be off before
    // that: if B were gathered as one of the character's own, the part worn next would find it
    // there, copy nothing and have nothing to remove.
    character->Init();
    EXPECT_EQ(Bone("B"), nullptr);
    EXPECT_EQ(Bone("C"), nullptr);
    EXPECT_FALSE(character->allPart[2].has_value());
    Step();
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(eff.Get(), nullptr);
    // Worn again, the part brings its bones again, and takes them away again.
    character->AddPart("dress01", P::DRESS, 0, ChainPart("dress"));
    ASSERT_NE(Bone("B"), nullptr);
    EXPECT_EQ(character->partBones[2].size(), 1u);
    character->RemovePart(P::DRESS);
    EXPECT_EQ(Bone("B"), nullptr);
}

TEST_F(GCharacterTest, AnimationEventsReachTheScriptsAsAnimState) {
    RecordingSink sink;
    // The sink is a local object that the engine keeps by pointer, so it is cleared again before
    // the test ends.
    engine::ScriptMessages::SetSink(&sink);
    // The same handler is reached in two ways, first by name through the node, as an animation
    // event does it, then by a direct call; both must give the same message.
    EXPECT_TRUE(root->SendMessage("OnCallAnim", "turn_end"));
    character->OnCallAnim("idle");
    engine::ScriptMessages::ClearSink(&sink);
    using Message = std::pair<std::string, std::string>;
    EXPECT_EQ(sink.messages,
              (std::vector<Message>{{"MSG_ANIM_STATE", "turn_end"}, {"MSG_ANIM_STATE", "idle"}}));
}

// Uses no fixture, because the fixture runs Init. It therefore resets the runtime itself, before
// and after.
TEST(GCharacterBeforeInit, OperationsLogAndDoNothing) {
    engine::Runtime::Reset();
    auto* character = Node::Create("C")->AddComponent<GCharacter>();
    engine::ScopedLogCapture log;
    character->AddPart("x", P::FACE, 0, Node::CreateDetached("X"));
    character->Combine();
    // One entry from AddPart and one from Combine: each checks for itself that Init has run and
    // returns without failing.
    EXPECT_EQ(log->Count("Init has not run"), 2u);
    EXPECT_EQ(character->handRoots.size(), 2u);
    engine::Runtime::Reset();
}

}  // namespace
