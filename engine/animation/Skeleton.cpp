/*
 * Checks a bone hierarchy, looks bones up in it and builds scene nodes from it. Bones refer to
 * their parents by index in any order, so the code cannot assume a parent comes first. Validate
 * establishes that parent indices are in range and free of cycles, and Instantiate runs it before
 * creating anything. SetBones does not check, so PathOf relies on the caller having a valid
 * hierarchy.
 */
#include "engine/animation/Skeleton.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Reads `count` floats in a row from the address of the first, so the vector, quaternion or matrix
// passed must store its components next to each other.
bool Finite(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// The field of a bone's pose that is no finite number, or null: such a pose would put every
// vertex it skins, and every bone below it, nowhere.
const char* NotFinite(const SkeletonBone& bone) {
    if (!Finite(&bone.localPosition.x, 3)) {
        return "localPosition";
    }
    if (!Finite(&bone.localRotation.x, 4)) {
        return "localRotation";
    }
    if (!Finite(&bone.localScale.x, 3)) {
        return "localScale";
    }
    return Finite(&bone.bindpose[0][0], 16) ? nullptr : "bindpose";
}

}  // namespace

Skeleton::Skeleton(std::string name) : Asset(AssetType::Skeleton, std::move(name)) {}

int Skeleton::FindBone(std::string_view name) const {
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        if (bones_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string Skeleton::PathOf(int bone) const {
    std::string path;
    // Climbs from the bone to its root, putting each name in front. An index out of range gives an
    // empty path; a cycle of parents would keep the walk from ending.
    for (int at = bone; at >= 0 && at < boneCount(); at = bones_[at].parent) {
        path = path.empty() ? bones_[at].name : bones_[at].name + "/" + path;
    }
    return path;
}

std::vector<Transform*> Skeleton::Instantiate(Transform* parent) const {
    std::string problem;
    // Must come first: parent indices are used below to index `made` unchecked. On failure no node
    // has been created yet.
    if (!Validate(problem)) {
        Log::Error(Concat("Skeleton '", name(), "' cannot be built: ", problem));
        return {};
    }
    std::vector<Transform*> made;
    made.reserve(bones_.size());
    for (const SkeletonBone& bone : bones_) {
        made.push_back(Node::Create(bone.name)->transform());
    }
    // Parented once all exist: a skin may list a bone before its parent.
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        const SkeletonBone& bone = bones_[i];
        // A root goes under `parent`; when that is null it is left without one.
        Transform* above = bone.parent >= 0 ? made[bone.parent] : parent;
        if (above != nullptr) {
            made[i]->SetParent(above, false);
        }
        // The rest pose is set after parenting, because its values are relative to the parent just
        // given.
        made[i]->SetLocalPosition(bone.localPosition);
        made[i]->SetLocalRotation(bone.localRotation);
        made[i]->SetLocalScale(bone.localScale);
    }
    return made;
}

// Runs in two passes: names, parent ranges and finite poses first, then cycles. The second indexes
// by parent without checking, so it depends on the first. A skeleton without bones passes.
bool Skeleton::Validate(std::string& error) const {
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        if (bones_[i].name.empty()) {
            error = Concat("bone ", i, " has no name");
            return false;
        }
        if (bones_[i].parent < -1 || bones_[i].parent >= boneCount()) {
            error = Concat("bone ", i, " ('", bones_[i].name, "') names parent ", bones_[i].parent, " of ",
                           boneCount(), " bones");
            return false;
        }
        if (const char* field = NotFinite(bones_[i])) {
            error =
                Concat("bone ", i, " ('", bones_[i].name, "') has a ", field, " that is not a finite number");
            return false;
        }
    }
    // Each bone is walked once: a walk that meets a bone of its own path has closed a cycle.
    enum Mark : std::uint8_t { kUnseen, kOnPath, kDone };
    std::vector<Mark> marks(bones_.size(), kUnseen);
    std::vector<int> path;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        path.clear();
        for (int at = static_cast<int>(i); at != -1 && marks[at] != kDone; at = bones_[at].parent) {
            // With bone 0 under 1 and bone 1 under 0, the walk from 0 marks both and comes back to
            // 0 while it is still on the path, which is reported.
            if (marks[at] == kOnPath) {
                error = Concat("bone ", at, " ('", bones_[at].name, "') is its own ancestor");
                return false;
            }
            marks[at] = kOnPath;
            path.push_back(at);
        }
        // Closed only after the walk has ended well, so later walks that run into these bones stop
        // there instead of climbing to the root again.
        for (int bone : path) {
            marks[bone] = kDone;
        }
    }
    return true;
}

}  // namespace engine
