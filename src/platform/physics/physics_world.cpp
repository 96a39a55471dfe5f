#include "platform/physics/physics_world.hpp"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/layer_matrix.hpp"
#include "platform/physics/sweep_outline.hpp"

namespace qv::physics {
namespace {

// An id keeps the slot in its low half and the slot's reuse count in its high half.
constexpr std::uint32_t indexBits = 16;
constexpr std::uint32_t indexMask = (1u << indexBits) - 1;
// Slot 0xFFFF is never used, so no id can equal the invalid value whatever its generation.
constexpr std::uint32_t maxSlots = indexMask;
constexpr std::size_t reservedBodies = 256;
constexpr std::size_t reservedContacts = 512;

struct Slot {
    b2Body* body = nullptr;  // null while the slot is free
    std::uint16_t generation = 0;
    std::uint64_t userData = 0;
    Shape shape;
    int layer = 0;
    bool swept = false;
    bool enabled = true;
    Pose target;             // where the engine last put the body
    Pose handed;             // what Box2D was last given
    Pose origin;             // where a swept body stood at the previous step
    bool stretched = false;  // the swept fixture covers a flight, not just the box
};

b2Vec2 toB2(float x, float y) {
    return b2Vec2(x, y);
}

void writeBox(const BoxShape& shape, b2PolygonShape& polygon) {
    BoxShape box = clampedBox(shape);
    polygon.SetAsBox(box.halfWidth, box.halfHeight, toB2(box.offsetX, box.offsetY), 0.0f);
}

void writeCircle(const CircleShape& shape, b2CircleShape& circle) {
    CircleShape c = clampedCircle(shape);
    circle.m_p = toB2(c.offsetX, c.offsetY);
    circle.m_radius = c.radius;
}

// The collider itself at the body's pose, whatever the fixture holds while a swept body flies.
const b2Shape* ownShape(const Slot& slot, b2PolygonShape& polygon, b2CircleShape& circle) {
    if (const auto* box = std::get_if<BoxShape>(&slot.shape)) {
        writeBox(*box, polygon);
        return &polygon;
    }
    writeCircle(std::get<CircleShape>(slot.shape), circle);
    return &circle;
}

// Swept bodies always hold a polygon, so a flight can reshape it without a new fixture.
b2Shape::Type fixtureType(const Slot& slot) {
    if (slot.swept || std::holds_alternative<BoxShape>(slot.shape)) return b2Shape::e_polygon;
    return b2Shape::e_circle;
}

// Fills `shape`, whose Box2D type is fixtureType(slot), with what the fixture should cover now.
void writeGeometry(const Slot& slot, b2Shape& shape) {
    if (shape.GetType() == b2Shape::e_circle) {
        writeCircle(std::get<CircleShape>(slot.shape), static_cast<b2CircleShape&>(shape));
        return;
    }
    auto& polygon = static_cast<b2PolygonShape&>(shape);
    const auto* box = std::get_if<BoxShape>(&slot.shape);
    if (!slot.swept) {
        writeBox(*box, polygon);
        return;
    }
    Outline outline =
        box ? sweptBoxOutline(*box, slot.origin, slot.handed)
            : sweptCircleOutline(std::get<CircleShape>(slot.shape), slot.origin, slot.handed);
    std::array<b2Vec2, 8> points;
    for (int i = 0; i < outline.count; ++i)
        points[i] = toB2(outline.points[i].x, outline.points[i].y);
    // Set keeps the convex hull of the points, which is the swept region.
    polygon.Set(points.data(), outline.count);
}

// The gap between two shapes at their transforms, 0 once they touch (skins and radii included,
// as Box2D's own contact test counts them). b2Distance (also inside b2TestOverlap and the
// world's step) adds to Box2D's global statistics (b2_gjkCalls, ...), which nothing reads:
// engines on several threads race on them harmlessly (see scripts/tsan.supp).
float gap(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB) {
    b2DistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance;
}

// The closest points between a shape's core (its skin or radius left out) and a point or a
// segment given in world coordinates.
b2DistanceOutput closestToCore(const b2Shape& shape, const b2Transform& xf, const b2Vec2* points,
                               int count) {
    b2DistanceInput input;
    input.proxyA.Set(&shape, 0);
    input.proxyB.Set(points, count, 0.0f);
    input.transformA = xf;
    input.transformB.SetIdentity();
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output;
}

// Where along its flight from `from` to `to` the shape `mover` first touches `still`: 0 at
// `from`, 1 at `to`. The gap along a straight flight between two convex shapes falls and then
// rises, so its lowest point is found by narrowing in, and the first touch by halving the way
// up to it. A contact the world reported where the shapes only come near (the swept outline
// stands a little outside a round collider) counts at their closest point.
float firstTouch(const b2Shape& mover, const Pose& from, const Pose& to, const b2Shape& still,
                 const b2Transform& xfStill) {
    auto gapAt = [&](float t) {
        b2Transform xf;
        xf.Set(b2Vec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t), to.angle);
        return gap(still, xfStill, mover, xf);
    };
    if (gapAt(0.0f) <= 0.0f) return 0.0f;
    constexpr int rounds = 40;
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < rounds; ++i) {
        float m1 = lo + (hi - lo) / 3.0f, m2 = hi - (hi - lo) / 3.0f;
        if (gapAt(m1) <= gapAt(m2))
            hi = m2;
        else
            lo = m1;
    }
    float closest = 0.5f * (lo + hi);
    if (gapAt(closest) > 0.0f) return closest;
    lo = 0.0f;
    hi = closest;
    for (int i = 0; i < rounds; ++i) {
        float mid = 0.5f * (lo + hi);
        if (gapAt(mid) <= 0.0f)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

std::uint32_t encode(std::uint32_t index, std::uint16_t generation) {
    return (std::uint32_t{generation} << indexBits) | index;
}

}  // namespace

class PhysicsWorld::Impl final : public b2ContactListener, public b2ContactFilter {
  public:
    Impl() : world_(b2Vec2(0.0f, 0.0f)) {
        // Box2D skips pairs of sleeping bodies; nothing here ever sleeps (the step below runs no
        // solver, which is what would put bodies to sleep), and sleeping is off besides.
        world_.SetAllowSleeping(false);
        // Sensors take no part in time of impact; swept fixtures do that job.
        world_.SetContinuousPhysics(false);
        world_.SetContactListener(this);
        world_.SetContactFilter(this);
        slots_.reserve(reservedBodies);
        freeSlots_.reserve(reservedBodies);
        sweptSlots_.reserve(reservedBodies);
        contacts_.reserve(reservedContacts);
        contactSlots_.reserve(reservedContacts);
    }

    Slot* find(BodyId id) {
        std::uint32_t index = id.value & indexMask;
        if (!id.valid() || index >= slots_.size()) return nullptr;
        Slot& slot = slots_[index];
        if (slot.body == nullptr || slot.generation != (id.value >> indexBits)) return nullptr;
        return &slot;
    }

    const Slot& slotOf(b2Fixture* fixture) const {
        return slots_[fixture->GetBody()->GetUserData().pointer];
    }

    BodyId create(const BodyDef& def) {
        if (!LayerMatrix::validLayer(def.layer)) return {};
        std::uint32_t index;
        if (!freeSlots_.empty()) {
            index = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            if (slots_.size() >= maxSlots) return {};
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.userData = def.userData;
        slot.shape = def.shape;
        slot.layer = def.layer;
        slot.swept = def.swept;
        slot.enabled = def.enabled;
        slot.target = slot.handed = slot.origin = Pose{def.x, def.y, def.angleRadians};
        slot.stretched = false;

        b2BodyDef bodyDef;
        // Box2D only reports pairs with a dynamic body in them, and only while one is awake.
        bodyDef.type = b2_dynamicBody;
        bodyDef.gravityScale = 0.0f;
        bodyDef.allowSleep = false;
        bodyDef.awake = true;
        bodyDef.enabled = def.enabled;
        bodyDef.position = toB2(def.x, def.y);
        bodyDef.angle = def.angleRadians;
        bodyDef.userData.pointer = index;
        slot.body = world_.CreateBody(&bodyDef);
        addFixture(slot);
        if (slot.swept)
            sweptSlots_.insert(std::lower_bound(sweptSlots_.begin(), sweptSlots_.end(), index),
                               index);
        ++liveBodies_;
        return BodyId{encode(index, slot.generation)};
    }

    void destroy(BodyId id) {
        Slot* slot = find(id);
        if (!slot) return;
        world_.DestroyBody(slot->body);
        slot->body = nullptr;
        if (slot->swept) std::erase(sweptSlots_, static_cast<std::uint32_t>(slot - slots_.data()));
        ++slot->generation;
        freeSlots_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
        --liveBodies_;
    }

    void addFixture(Slot& slot) {
        b2PolygonShape polygon;
        b2CircleShape circle;
        b2Shape* shape = &polygon;
        if (fixtureType(slot) == b2Shape::e_circle) shape = &circle;
        writeGeometry(slot, *shape);
        b2FixtureDef fixtureDef;
        fixtureDef.shape = shape;
        fixtureDef.isSensor = true;
        fixtureDef.density = 0.0f;
        slot.body->CreateFixture(&fixtureDef);
    }

    // Rewrites the fixture's geometry, in place when Box2D's shape type allows it so that
    // ongoing contacts carry on instead of beginning again.
    void reshape(Slot& slot) {
        b2Fixture* fixture = slot.body->GetFixtureList();
        if (fixture->GetType() == fixtureType(slot)) {
            writeGeometry(slot, *fixture->GetShape());
        } else {
            slot.body->DestroyFixture(fixture);
            addFixture(slot);
        }
    }

    // Box2D recomputes a fixture's broadphase box only when the body is placed, and the next
    // step looks for new pairs only after a body was placed, so placing it again is the refresh.
    static void refreshBroadphase(Slot& slot) {
        slot.body->SetTransform(toB2(slot.handed.x, slot.handed.y), slot.handed.angle);
    }

    // Gives Box2D the slot's target, but only when it (or the swept region) differs from what
    // Box2D already has.
    void hand(Slot& slot) {
        bool moved = !(slot.target == slot.handed);
        bool stretch = slot.swept && !(slot.origin == slot.target);
        if (!moved && stretch == slot.stretched) return;
        slot.handed = slot.target;
        if (slot.swept) {
            slot.stretched = stretch;
            reshape(slot);
        }
        refreshBroadphase(slot);
    }

    void place(BodyId id, Pose pose, bool jump) {
        Slot* slot = find(id);
        if (!slot) return;
        slot->target = pose;
        if (jump) slot->origin = pose;
        if (!slot->enabled) return;
        hand(*slot);
        if (jump) forgetContacts(*slot);
    }

    // A body that jumped has left the pairs it was in, even when it lands where it stood: a
    // bullet parked after a hit and launched again before the next step meets the shapes on
    // its new flight afresh.
    void forgetContacts(Slot& slot) {
        auto& manager = const_cast<b2ContactManager&>(world_.GetContactManager());
        for (b2ContactEdge* edge = slot.body->GetContactList(); edge;) {
            b2Contact* contact = edge->contact;
            edge = edge->next;
            manager.Destroy(contact);
        }
        // Touches the body's proxies, so the next step looks for its pairs again.
        slot.body->GetFixtureList()->Refilter();
    }

    void enable(BodyId id, bool enabled) {
        Slot* slot = find(id);
        if (!slot || slot->enabled == enabled) return;
        slot->enabled = enabled;
        if (enabled) {
            // Where it waited while disabled is no flight; the proxies are made where it stands.
            slot->origin = slot->target;
            hand(*slot);
        }
        slot->body->SetEnabled(enabled);
    }

    void setShape(BodyId id, const Shape& shape) {
        Slot* slot = find(id);
        if (!slot) return;
        slot->shape = shape;
        reshape(*slot);
        refreshBroadphase(*slot);
    }

    void setLayer(BodyId id, int layer) {
        Slot* slot = find(id);
        if (!slot || !LayerMatrix::validLayer(layer) || slot->layer == layer) return;
        slot->layer = layer;
        refilter(*slot);
    }

    void setLayerCollision(int a, int b, bool collide) {
        if (matrix_.collides(a, b) == collide || !matrix_.set(a, b, collide)) return;
        for (Slot& slot : slots_)
            if (slot.body && (slot.layer == a || slot.layer == b)) refilter(slot);
    }

    void refilter(Slot& slot) {
        slot.body->GetFixtureList()->Refilter();
        refreshBroadphase(slot);
    }

    void step() {
        contacts_.clear();
        contactSlots_.clear();
        // A swept body that stood still since the previous step shrinks back to its box.
        for (std::uint32_t index : sweptSlots_)
            if (Slot& slot = slots_[index]; slot.enabled) hand(slot);
        // Every body is a sensor moved by the engine, so there is nothing to integrate or solve:
        // the step is the broadphase's new pairs and the narrow phase's touching tests, which
        // report Begin and End. Skipping the solver's island pass (which would also synchronize
        // every awake body a second time) is most of the step's cost.
        auto& contacts = const_cast<b2ContactManager&>(world_.GetContactManager());
        contacts.FindNewContacts();
        contacts.Collide();
        orderContacts();
        for (std::uint32_t index : sweptSlots_) slots_[index].origin = slots_[index].handed;
    }

    // Box2D's filter bits hold 16 categories, the game's matrix 32 layers, so pairs are judged
    // here instead.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return matrix_.collides(slotOf(a).layer, slotOf(b).layer);
    }

    // Called inside Step, while the world is locked: only record.
    void BeginContact(b2Contact* contact) override {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        contacts_.push_back({slotOf(a).userData, slotOf(b).userData, 1.0f});
        contactSlots_.push_back(
            {a->GetBody()->GetUserData().pointer, b->GetBody()->GetUserData().pointer});
    }

    // How far into its flight a swept body was when it met the other one of the pair.
    float along(const Slot& mover, const Slot& other) const {
        if (!mover.swept || !mover.stretched) return 1.0f;
        b2PolygonShape polygonA, polygonB;
        b2CircleShape circleA, circleB;
        const b2Shape* moving = ownShape(mover, polygonA, circleA);
        const b2Shape* still = ownShape(other, polygonB, circleB);
        return firstTouch(*moving, mover.origin, mover.handed, *still, other.body->GetTransform());
    }

    // Puts the step's new contacts in the order they happened, so that a bullet that flew past
    // several shapes in one step meets the nearest one first.
    void orderContacts() {
        for (std::size_t i = 0; i < contacts_.size(); ++i) {
            const Slot& a = slots_[contactSlots_[i].first];
            const Slot& b = slots_[contactSlots_[i].second];
            contacts_[i].along = std::min(along(a, b), along(b, a));
        }
        contactSlots_.clear();
        // A step brings a handful of contacts: an insertion sort keeps equal ones in Box2D's
        // order and, unlike std::stable_sort, allocates nothing.
        for (std::size_t i = 1; i < contacts_.size(); ++i) {
            ContactPair c = contacts_[i];
            std::size_t j = i;
            for (; j > 0 && contacts_[j - 1].along > c.along; --j) contacts_[j] = contacts_[j - 1];
            contacts_[j] = c;
        }
    }

    void queryPoint(float x, float y, std::vector<std::uint64_t>& out) const;
    std::optional<CastHit> circleCast(b2Vec2 origin, float radius, b2Vec2 dir, float distance,
                                      int layer) const;

    b2World world_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    // The slots of the swept bodies in slot order, which the step walks (the others have no
    // flight to follow).
    std::vector<std::uint32_t> sweptSlots_;
    std::vector<ContactPair> contacts_;
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> contactSlots_;  // slots of contacts_
    LayerMatrix matrix_;
    std::size_t liveBodies_ = 0;
};

void PhysicsWorld::Impl::queryPoint(float x, float y, std::vector<std::uint64_t>& out) const {
    // QueryAABB ignores filters and disabled bodies have no proxies, so every enabled body
    // whose box touches the point turns up here.
    struct Query final : b2QueryCallback {
        const Impl& impl;
        b2Vec2 point;
        std::vector<std::uint64_t>& out;
        Query(const Impl& i, b2Vec2 p, std::vector<std::uint64_t>& o) : impl(i), point(p), out(o) {}
        bool ReportFixture(b2Fixture* fixture) override {
            const Slot& slot = impl.slotOf(fixture);
            b2PolygonShape polygon;
            b2CircleShape circle;
            if (ownShape(slot, polygon, circle)
                    ->TestPoint(fixture->GetBody()->GetTransform(), point))
                out.push_back(slot.userData);
            return true;
        }
    };
    out.clear();
    b2Vec2 point(x, y);
    Query query(*this, point, out);
    b2AABB box;
    box.lowerBound = point - b2Vec2(0.001f, 0.001f);
    box.upperBound = point + b2Vec2(0.001f, 0.001f);
    world_.QueryAABB(&query, box);
}

std::optional<CastHit> PhysicsWorld::Impl::circleCast(b2Vec2 origin, float radius, b2Vec2 dir,
                                                      float distance, int layer) const {
    struct Query final : b2QueryCallback {
        const Impl& impl;
        int layer;
        b2CircleShape ball;
        b2Transform start;
        b2Vec2 translation;
        std::optional<CastHit> best;

        Query(const Impl& i, int l) : impl(i), layer(l) {}
        void keep(const Slot& slot, float fraction, b2Vec2 point) {
            // Equal fractions go to the smaller userData so the answer does not depend on the
            // order of Box2D's tree.
            if (best && (fraction > best->fraction ||
                         (fraction == best->fraction && slot.userData >= best->userData)))
                return;
            best = CastHit{slot.userData, fraction, point.x, point.y};
        }
        bool ReportFixture(b2Fixture* fixture) override {
            const Slot& slot = impl.slotOf(fixture);
            if (slot.layer != layer) return true;
            b2PolygonShape polygon;
            b2CircleShape circle;
            const b2Shape* shape = ownShape(slot, polygon, circle);
            const b2Transform& xf = fixture->GetBody()->GetTransform();
            // The cast reports no hit for a start that already overlaps, so test that first.
            if (b2TestOverlap(shape, 0, &ball, 0, xf, start)) {
                keep(slot, 0.0f, start.p);
                return true;
            }
            if (translation.LengthSquared() == 0.0f) return true;
            if (auto fraction = touchAlong(*shape, xf)) {
                keep(slot, *fraction, touchPoint(*shape, xf, *fraction));
            }
            return true;
        }
        // Box2D's shape cast stops a little short of the true contact (it reports a hit only
        // within the radii less about a hundredth of a unit), which let a circle's hop graze
        // the dot. Here the whole path is one segment with the ball's radius: the path touches
        // the shape when the segment's closest distance to it is at most the sum of the radii
        // (touching counts, as it does for a trigger), and the first touch along it is found by
        // halving the way to the closest point.
        std::optional<float> touchAlong(const b2Shape& shape, const b2Transform& xf) const {
            b2Vec2 path[2] = {start.p, start.p + translation};
            b2DistanceOutput nearest = closestToCore(shape, xf, path, 2);
            float reach = shape.m_radius + ball.m_radius;
            if (nearest.distance > reach) return std::nullopt;
            float closest =
                b2Dot(nearest.pointB - start.p, translation) / translation.LengthSquared();
            float lo = 0.0f, hi = std::clamp(closest, 0.0f, 1.0f);
            for (int i = 0; i < 40; ++i) {
                float mid = 0.5f * (lo + hi);
                b2Vec2 centre = centreAt(mid);
                if (closestToCore(shape, xf, &centre, 1).distance <= reach)
                    hi = mid;
                else
                    lo = mid;
            }
            return hi;
        }
        b2Vec2 centreAt(float t) const { return start.p + t * translation; }
        // Where on the shape's surface the ball's edge first meets it.
        b2Vec2 touchPoint(const b2Shape& shape, const b2Transform& xf, float t) const {
            b2Vec2 centre = centreAt(t);
            b2DistanceOutput nearest = closestToCore(shape, xf, &centre, 1);
            b2Vec2 towards = nearest.pointB - nearest.pointA;
            if (towards.Normalize() < b2_epsilon) return nearest.pointA;
            return nearest.pointA + shape.m_radius * towards;
        }
    };
    if (!LayerMatrix::validLayer(layer)) return std::nullopt;
    Query query(*this, layer);
    query.ball.m_radius = std::max(radius, 0.0f);
    query.ball.m_p.SetZero();
    query.start.Set(origin, 0.0f);
    float length = dir.Length();
    distance = std::max(distance, 0.0f);
    query.translation = length > 0.0f ? (distance / length) * dir : b2Vec2_zero;
    b2Vec2 end = origin + query.translation;
    b2Vec2 reach(query.ball.m_radius, query.ball.m_radius);
    b2AABB box;
    box.lowerBound = b2Min(origin, end) - reach;
    box.upperBound = b2Max(origin, end) + reach;
    world_.QueryAABB(&query, box);
    return query.best;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    impl_->setLayerCollision(a, b, collide);
}
bool PhysicsWorld::layersCollide(int a, int b) const {
    return impl_->matrix_.collides(a, b);
}
BodyId PhysicsWorld::createBody(const BodyDef& def) {
    return impl_->create(def);
}
void PhysicsWorld::destroyBody(BodyId id) {
    impl_->destroy(id);
}
void PhysicsWorld::setEnabled(BodyId id, bool enabled) {
    impl_->enable(id, enabled);
}
void PhysicsWorld::setTransform(BodyId id, float x, float y, float angleRadians) {
    impl_->place(id, Pose{x, y, angleRadians}, false);
}
void PhysicsWorld::teleport(BodyId id, float x, float y, float angleRadians) {
    impl_->place(id, Pose{x, y, angleRadians}, true);
}
void PhysicsWorld::setShape(BodyId id, const Shape& shape) {
    impl_->setShape(id, shape);
}
void PhysicsWorld::setLayer(BodyId id, int layer) {
    impl_->setLayer(id, layer);
}
void PhysicsWorld::step(float /*dt: nothing is integrated*/) {
    impl_->step();
}
std::span<const ContactPair> PhysicsWorld::beginContacts() const {
    return impl_->contacts_;
}
void PhysicsWorld::queryPoint(float x, float y, std::vector<std::uint64_t>& out) const {
    impl_->queryPoint(x, y, out);
}
std::optional<CastHit> PhysicsWorld::circleCast(float originX, float originY, float radius,
                                                float dirX, float dirY, float distance,
                                                int layer) const {
    return impl_->circleCast(b2Vec2(originX, originY), radius, b2Vec2(dirX, dirY), distance, layer);
}
std::size_t PhysicsWorld::bodyCount() const {
    return impl_->liveBodies_;
}

}  // namespace qv::physics
