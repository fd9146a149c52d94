/*
 * Keeps the list of live colliders and turns their overlaps into enter, stay and exit calls on
 * components. Adding the first collider hooks Simulate into the frame loop; each step then
 * collects the touching pairs, sorts them by key and merges them with the previous step's sorted
 * list. The new list is swapped in before any hook runs, so hooks see the finished result. One
 * World object holds this state without locks. Contacts refer to colliders weakly, while the
 * collider list holds raw pointers.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

enum class ContactEvent { Enter, Stay, Exit };

const char* EventName(ContactEvent event) {
    switch (event) {
        case ContactEvent::Enter:
            return "OnTriggerEnter";
        case ContactEvent::Stay:
            return "OnTriggerStay";
        case ContactEvent::Exit:
            return "OnTriggerExit";
    }
    return "";
}

// A touching pair, `first` being the collider with the lower instance id, with the node of each
// one's Rigidbody when that is another node (they hear of the contact too).
struct Contact {
    std::uint64_t key = 0;
    WeakRef<Collider> first;
    WeakRef<Collider> second;
    WeakRef<Node> firstBody;
    WeakRef<Node> secondBody;
};

// Puts the lower id in the high half, so keys sort by first id, then second: ids 5 and 9 give 5 *
// 2^32 + 9 = 21474836489. The inner casts stop a negative id from sign-extending over the other
// half.
std::uint64_t PairKey(int lowId, int highId) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(lowId)) << 32) |
           static_cast<std::uint32_t>(highId);
}

constexpr int kLayerCount = 32;

// The vectors live across steps to reuse their capacity. Index i means the same collider in
// colliders, shapes, bounds, bodies and bodyKnown only while FindContacts runs, since Add and
// Remove may change the list afterwards.
struct World {
    std::vector<Collider*> colliders;  // enabled, on active nodes in loaded scenes
    std::vector<physics::WorldShape> shapes;
    std::vector<physics::Aabb> bounds;
    std::vector<const Rigidbody*> bodies;  // per step, looked up when first needed
    std::vector<unsigned char> bodyKnown;
    std::vector<Contact> contacts;
    std::vector<Contact> found;
    std::vector<Contact> exits;
    std::vector<Contact> enters;
    std::vector<Contact> stays;
    std::vector<WeakRef<Component>> receivers;
    physics::SweepAndPrune broadPhase;
    // Bit b of row a is set when layers a and b collide; the matrix is kept symmetric, so one row
    // answers for a pair.
    std::array<std::uint32_t, kLayerCount> collides{};
    bool installed = false;
    bool stepping = false;

    World() { collides.fill(~0u); }
};

World& TheWorld() {
    static World world;
    return world;
}

// An out-of-range layer has no row, and shifting a 32-bit value by 32 or more is undefined, so
// such a pair counts as colliding.
bool LayersCollide(const World& world, int first, int second) {
    if (first < 0 || first >= kLayerCount || second < 0 || second >= kLayerCount) {
        return true;
    }
    return (world.collides[static_cast<std::size_t>(first)] >> second & 1u) != 0;
}

// Looks the body up once per collider and step, and only for colliders in a real contact.
// bodyKnown is set even when the answer is null, so a static collider is not searched again.
const Rigidbody* BodyOf(World& world, int index) {
    const auto i = static_cast<std::size_t>(index);
    if (world.bodyKnown[i] == 0) {
        world.bodyKnown[i] = 1;
        world.bodies[i] = world.colliders[i]->attachedRigidbody();
    }
    return world.bodies[i];
}

// The Rigidbody's node when it is not the collider's own.
WeakRef<Node> BodyNode(const Collider& collider, const Rigidbody* body) {
    return body != nullptr && body->node() != collider.node() ? WeakRef<Node>(body->node()) : WeakRef<Node>();
}

// A std::exception from one hook is logged here, so the remaining receivers and contacts are still
// served.
void CallHook(Component& receiver, ContactEvent event, Component* other) {
    try {
        switch (event) {
            case ContactEvent::Enter:
                receiver.OnTriggerEnter(other);
                break;
            case ContactEvent::Stay:
                receiver.OnTriggerStay(other);
                break;
            case ContactEvent::Exit:
                receiver.OnTriggerExit(other);
                break;
        }
    } catch (const std::exception& e) {
        Log::Error(Concat("Exception in ", EventName(event), " of ", receiver.TypeName(), " on '",
                          receiver.node()->name(), "': ", e.what()));
    }
}

void CollectReceivers(World& world, const Node& node) {
    for (const auto& component : node.components()) {
        world.receivers.emplace_back(component.get());
    }
}

// Tells every component of the side's node (and of its Rigidbody's node) about `other`.
void DeliverTo(World& world, const WeakRef<Collider>& side, const WeakRef<Node>& bodyNode, Collider* other,
               ContactEvent event) {
    Collider* self = side.Get();
    if (self == nullptr || !self->node()->activeInHierarchy()) {
        return;
    }
    // Gathered first, by weak reference: a hook may add or destroy components while the others
    // are told. The scratch list is a stack, so nothing here allocates once it has grown.
    const std::size_t begin = world.receivers.size();
    CollectReceivers(world, *self->node());
    if (const Node* body = bodyNode.Get()) {
        CollectReceivers(world, *body);
    }
    const std::size_t end = world.receivers.size();
    for (std::size_t k = begin; k < end; ++k) {
        // Resolved just before the call: a component destroyed by an earlier hook gives null and
        // is skipped.
        if (Component* receiver = world.receivers[k].Get()) {
            CallHook(*receiver, event, other);
        }
    }
    world.receivers.resize(begin);
}

void Deliver(World& world, const Contact& contact, ContactEvent event) {
    DeliverTo(world, contact.first, contact.firstBody, contact.second.Get(), event);
    // The other collider is looked up again for this side, as the first side's hooks may have
    // destroyed it.
    DeliverTo(world, contact.second, contact.secondBody, contact.first.Get(), event);
}

void FindContacts(World& world) {
    const std::size_t count = world.colliders.size();
    world.shapes.resize(count);
    world.bounds.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        world.shapes[i] = world.colliders[i]->WorldShape();
        world.bounds[i] = world.shapes[i].Bounds();
    }
    world.bodies.assign(count, nullptr);
    world.bodyKnown.assign(count, 0);
    world.found.clear();
    world.broadPhase.FindPairs(world.bounds, [&world](int i, int j) {
        Collider* a = world.colliders[static_cast<std::size_t>(i)];
        Collider* b = world.colliders[static_cast<std::size_t>(j)];
        if (!a->isTrigger() && !b->isTrigger()) {
            return;
        }
        if (!LayersCollide(world, a->node()->layer(), b->node()->layer())) {
            return;
        }
        if (!physics::Overlap(world.shapes[static_cast<std::size_t>(i)],
                              world.shapes[static_cast<std::size_t>(j)])) {
            return;
        }
        const Rigidbody* bodyA = BodyOf(world, i);
        const Rigidbody* bodyB = BodyOf(world, j);
        // List indices say nothing about ids, and Remove reshuffles them; ordering by id gives a
        // pair the same key at each step. Without it a lasting contact could show up as an exit
        // plus an enter.
        if (b->instanceId() < a->instanceId()) {
            std::swap(a, b);
            std::swap(bodyA, bodyB);
        }
        world.found.push_back(
            {PairKey(a->instanceId(), b->instanceId()), a, b, BodyNode(*a, bodyA), BodyNode(*b, bodyB)});
    });
    std::sort(world.found.begin(), world.found.end(),
              [](const Contact& l, const Contact& r) { return l.key < r.key; });
}

// Ended, new and continuing contacts, each kind in key order.
void CompareContacts(World& world) {
    world.exits.clear();
    world.enters.clear();
    world.stays.clear();
    const std::vector<Contact>& before = world.contacts;
    const std::vector<Contact>& now = world.found;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < before.size() || j < now.size()) {
        // Merges two lists that must both be sorted by key: with 3, 7 before and 7, 9 now, 3 is
        // smaller and exits, 7 is in both and stays, and 9 is left over and enters. The end checks
        // keep either list from being read past its last item.
        if (j == now.size() || (i < before.size() && before[i].key < now[j].key)) {
            world.exits.push_back(before[i++]);
        } else if (i == before.size() || now[j].key < before[i].key) {
            world.enters.push_back(now[j++]);
        } else {
            // Takes the new record, whose body nodes were found in this step; an exit uses the
            // nodes saved when the contact last held.
            world.stays.push_back(now[j++]);
            ++i;
        }
    }
}

}  // namespace

// Changes both rows, since LayersCollide reads just one: ignoring 3 and 5 clears bit 5 (value 32)
// in row 3 and bit 3 (value 8) in row 5. A pair already touching is not found at the next step and
// so gets an exit.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount) {
        Log::Error(Concat("Physics.IgnoreLayerCollision: layers are 0..31, not ", layer1, " and ", layer2));
        return;
    }
    World& world = TheWorld();
    const std::uint32_t bit1 = 1u << layer1;
    const std::uint32_t bit2 = 1u << layer2;
    if (ignore) {
        world.collides[static_cast<std::size_t>(layer1)] &= ~bit2;
        world.collides[static_cast<std::size_t>(layer2)] &= ~bit1;
    } else {
        world.collides[static_cast<std::size_t>(layer1)] |= bit2;
        world.collides[static_cast<std::size_t>(layer2)] |= bit1;
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !LayersCollide(TheWorld(), layer1, layer2);
}

int Physics::contactCount() {
    return static_cast<int>(TheWorld().contacts.size());
}

void Physics::Simulate() {
    World& world = TheWorld();
    if (world.stepping) {
        return;  // a contact hook asked for another step; this one is not finished
    }
    world.stepping = true;
    FindContacts(world);
    CompareContacts(world);
    std::swap(world.contacts, world.found);
    // Copied: a hook may add or remove colliders, which the next step picks up.
    const std::vector<Contact> exits = world.exits;
    const std::vector<Contact> enters = world.enters;
    const std::vector<Contact> stays = world.stays;
    for (const Contact& contact : exits) {
        Deliver(world, contact, ContactEvent::Exit);
    }
    for (const Contact& contact : enters) {
        Deliver(world, contact, ContactEvent::Enter);
    }
    for (const Contact& contact : stays) {
        Deliver(world, contact, ContactEvent::Stay);
    }
    world.stepping = false;
}

void Physics::Add(Collider& collider) {
    EnsureInstalled();
    World& world = TheWorld();
    if (std::find(world.colliders.begin(), world.colliders.end(), &collider) == world.colliders.end()) {
        world.colliders.push_back(&collider);
    }
}

// Fills the gap with the last entry instead of shifting, so list order changes; an unlisted
// collider is ignored. Contacts are left for the next step to end. Must run before the collider is
// destroyed, because FindContacts calls through each stored pointer.
void Physics::Remove(Collider& collider) {
    World& world = TheWorld();
    auto it = std::find(world.colliders.begin(), world.colliders.end(), &collider);
    if (it != world.colliders.end()) {
        *it = world.colliders.back();
        world.colliders.pop_back();
    }
}

void Physics::EnsureInstalled() {
    World& world = TheWorld();
    if (world.installed) {
        return;
    }
    // Kept outside World so that it survives the reset handler, which replaces the World. The
    // handler is thus registered once, while installed goes back to false and the next Add puts
    // the frame hook in again.
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Runtime::AddResetHandler([] { TheWorld() = World(); });
    }
    world.installed = true;
    Runtime::AddFrameHook(FramePoint::PhysicsStep, [] { Physics::Simulate(); });
}

}  // namespace engine
