#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/BroadPhase.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/WeakRef.h"

namespace engine {

class Collider;
class Component;
class Node;

// The trigger contacts of the scene, stepped at FramePoint::PhysicsStep of every fixed step.
//
// Each step finds the pairs that touch (broad phase by bounds, then the exact test of the two
// volumes) and compares them with the last step's. Ended contacts get OnTriggerExit, new ones
// OnTriggerEnter, continuing ones OnTriggerStay: in that order, each kind in the order of the
// pair's instance ids, on every component of both colliders' nodes (and of the node of each one's
// Rigidbody when that is another node), each side told of the other collider. A collider that
// leaves (disabled, its node deactivated or destroyed) ends its contacts at the next step; a side
// hears of that while its node is active and alive, and hears `other` as null when the other
// collider is already destroyed. Main thread only.
class Physics {
  public:
    // Layers 0..31. Pairs of ignored layers never touch; all layers collide by default.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // One step of trigger contacts (the frame loop runs it; tests and tools may call it).
    static void Simulate();

    // The number of contacts after the last step.
    static int contactCount();

    static void Add(Collider& collider);
    static void Remove(Collider& collider);

  private:
    static void EnsureInstalled();
};

}  // namespace engine
