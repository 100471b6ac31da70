/*
 * Holds one rigid body's mass, inertia, pose, velocities and sleep state, and keeps a shared
 * collision hull in step with its pose. Force and torque build up through AddForce, AddTorque and
 * named ExtForceCntrl objects. IntegrateVelocity turns those sums into velocity and may put the
 * body to sleep, and IntegratePosition moves the centre of mass and orientation and copies the
 * pose to the hull. ClearAccumulators empties the sums, impulses change velocity at once, and each
 * Add and impulse call wakes the body. The Set*Hull calls replace the hull and set the mass; the
 * box and cylinder calls also set inertia.
 */
#include "engine/phy/rigid_body.h"

#include <utility>

#include "engine/phy/collision_hull.h"
#include "engine/phy/ext_force_cntrl.h"
#include "libs/common/math_util.h"

namespace velm::phy {

using common::CVector3;

namespace {

// Above this squared angular speed (about 14.14 rad/s) the spin is cut to a fifth.
constexpr float kMaxAngularSpeedSq = 200.0f;
constexpr float kAngularCut = 0.2f;
// Below this squared speed (about 0.0032) IntegrateVelocity snaps a velocity to zero.
constexpr float kRestSpeedSq = 1e-5f;

// A zero mass or moment gives a zero inverse, so impulses leave that motion unchanged.
float InverseOrZero(float value) { return common::IsZero(value) ? 0.0f : 1.0f / value; }

} // namespace

SBodyState::SBodyState(CRigidBody& body)
    : m_centerOfMass(body.GetCenterOfMass()),
      m_orientation(body.GetOrientation()),
      m_linearVelocity(body.GetLinearVelocity()),
      m_angularVelocity(body.GetAngularVelocity()),
      m_body(&body) {}

CRigidBody::CRigidBody() {
    m_inertia.SetZero();
    m_inverseInertia.SetZero();
    m_worldInverseInertia.SetZero();
    m_orientation.SetIdentity();
}

CRigidBody::~CRigidBody() = default;

void CRigidBody::SetPosition(const CVector3& position) {
    m_position = position;
    m_centerOfMass = position + m_centerOfMassOffset;
    if (m_hull) {
        m_hull->SetPosition(position);
    }
}

void CRigidBody::SetOrientation(const common::CQuaternion& orientation) {
    m_orientation = orientation;
    m_inverseOrientation = orientation.GetConjugate();
    // The world inverse inertia depends on the orientation, so it is refreshed with it.
    UpdateWorldInverseInertia();
    // A static or resting body is not stepped, so its hull would otherwise keep the old turn.
    if (m_hull) {
        m_hull->SetOrientation(orientation);
    }
}

void CRigidBody::SetMass(float mass) {
    m_mass = mass;
    m_inverseMass = InverseOrZero(mass);
}

// Neither inertia setter refreshes the world inverse inertia; callers must call
// UpdateWorldInverseInertia afterwards, as the hull setters do.
void CRigidBody::SetInertia(float ixx, float iyy, float izz) {
    m_inertia.Set(ixx, 0.0f, 0.0f, 0.0f, iyy, 0.0f, 0.0f, 0.0f, izz);
    m_inverseInertia.Set(InverseOrZero(ixx), 0.0f, 0.0f, 0.0f, InverseOrZero(iyy), 0.0f, 0.0f, 0.0f,
                         InverseOrZero(izz));
}

void CRigidBody::SetInverseInertia(float ixx, float iyy, float izz) {
    m_inverseInertia.Set(ixx, 0.0f, 0.0f, 0.0f, iyy, 0.0f, 0.0f, 0.0f, izz);
    m_inertia.Set(InverseOrZero(ixx), 0.0f, 0.0f, 0.0f, InverseOrZero(iyy), 0.0f, 0.0f, 0.0f, InverseOrZero(izz));
}

void CRigidBody::UpdateWorldInverseInertia() {
    const common::CMatrix3 rotation = common::QuaternionToMatrix(m_orientation);
    // R · I⁻¹ · R⁻¹ takes the body-space inverse inertia into world axes.
    m_worldInverseInertia = rotation * m_inverseInertia * common::InverseMatrix(rotation);
}

void CRigidBody::SetAsleep(bool asleep) {
    m_asleep = asleep;
    if (!asleep) {
        m_restTimer = 0.0f;
    }
}

void CRigidBody::Wake() {
    m_asleep = false;
    m_restTimer = 0.0f;
}

void CRigidBody::ClampAngularVelocity() {
    // The spin is scaled once, not capped: 15 rad/s (225 squared) drops to 3 rad/s, while 14 rad/s
    // (196) is left alone.
    if (m_angularVelocity.LengthSquared() > kMaxAngularSpeedSq) {
        m_angularVelocity *= kAngularCut;
    }
}

void CRigidBody::AddForce(const CVector3& force) {
    // Waking matters because IntegrateVelocity skips asleep bodies and would leave the sum unused.
    Wake();
    m_forceAccum += force;
}

void CRigidBody::AddTorque(const CVector3& torque) {
    Wake();
    m_torqueAccum += torque;
}

void CRigidBody::ApplyLinearImpulse(const CVector3& impulse) {
    Wake();
    m_linearVelocity += m_inverseMass * impulse;
}

void CRigidBody::ApplyImpulseAtPoint(const CVector3& impulse, const CVector3& point) {
    Wake();
    m_linearVelocity += m_inverseMass * impulse;
    // The spin change is the world inverse inertia times r x J, with r from the centre of mass, so
    // a push through the centre of mass adds no spin.
    m_angularVelocity += m_worldInverseInertia * (point - m_centerOfMass).Cross(impulse);
    ClampAngularVelocity();
}

void CRigidBody::ApplyAngularImpulse(const CVector3& impulse) {
    Wake();
    m_angularVelocity += m_worldInverseInertia * impulse;
    ClampAngularVelocity();
}

void CRigidBody::ApplyLocalAngularImpulse(const CVector3& impulse) {
    ApplyAngularImpulse(m_orientation.Rotate(impulse));
}

void CRigidBody::SetForceCntrl(const std::string& name, const std::shared_ptr<ExtForceCntrl>& force) {
    // An existing name is replaced; a null controller may be stored and is skipped by ApplyForces,
    // and an unknown name reads back as null.
    m_forces[name] = force;
}

std::shared_ptr<ExtForceCntrl> CRigidBody::GetForceCntrl(const std::string& name) const {
    const auto found = m_forces.find(name);
    return found == m_forces.end() ? std::shared_ptr<ExtForceCntrl>() : found->second;
}

void CRigidBody::ApplyForces(float dt) {
    for (auto& entry : m_forces) {
        if (entry.second) {
            entry.second->Apply(dt);
        }
    }
}

void CRigidBody::IntegrateVelocity(float dt) {
    if (m_static || m_asleep) {
        return;
    }
    // The sums are not cleared here; only ClearAccumulators does that.
    m_linearVelocity += (m_inverseMass * m_forceAccum) * dt;
    m_angularVelocity += (m_worldInverseInertia * m_torqueAccum) * dt;
    ClampAngularVelocity();
    if (m_linearVelocity.LengthSquared() < kRestSpeedSq) {
        m_linearVelocity.SetZero();
    }
    if (m_angularVelocity.LengthSquared() < kRestSpeedSq) {
        m_angularVelocity.SetZero();
    }
    // The rest timer grows only on still steps and is reset only by Wake or SetAsleep(false); with
    // a threshold of 0.5 and dt 0.25, two still steps put the body to sleep.
    if (common::IsZero(m_linearVelocity.LengthSquared()) && common::IsZero(m_angularVelocity.LengthSquared())) {
        m_restTimer += dt;
        if (m_restTimer >= m_sleepThreshold) {
            m_asleep = true;
        }
    }
}

void CRigidBody::IntegratePosition(float dt) {
    if (!m_static && !m_asleep) {
        // The centre of mass moves by half of velocity times dt per call.
        m_centerOfMass += m_linearVelocity * dt * 0.5f;
        // Adds the quaternion rate ω·q/2 times dt, then normalizes so the rotation stays unit
        // length.
        m_orientation += ((m_angularVelocity * m_orientation) * 0.5f) * dt;
        m_orientation.Normalize();
        m_inverseOrientation = m_orientation.GetConjugate();
        UpdateWorldInverseInertia();
        // The reference point sits at the centre of mass minus the offset turned with the body.
        m_position = m_centerOfMass + m_orientation.Rotate(-m_centerOfMassOffset);
    }
    // The pose is copied even for a static or asleep body; the hull's world test points are not
    // refreshed here.
    CopyPoseToHull();
}

void CRigidBody::ClearAccumulators() {
    m_forceAccum.SetZero();
    m_torqueAccum.SetZero();
}

void CRigidBody::CopyPoseToHull() {
    if (m_hull) {
        m_hull->SetPosition(m_position);
        m_hull->SetOrientation(m_orientation);
    }
}

void CRigidBody::SetHullFlag(bool rotational) {
    if (m_hull) {
        m_hull->SetRotational(rotational);
    }
}

bool CRigidBody::GetHullFlag() const { return m_hull && m_hull->IsRotational(); }

void CRigidBody::LinkHull(const CRigidBody& other) {
    if (m_hull && other.m_hull) {
        // The link is one-way: CanCollideWith checks only its own list, so the other hull still
        // collides with this one unless it links back.
        m_hull->AddLinkedHull(other.m_hull);
    }
}

void CRigidBody::NewHull(bool ownerless) {
    // A new hull replaces this body's reference to the old one; links to the old one from other
    // hulls stop blocking once it is destroyed.
    m_hull = std::make_shared<CCollisionHull>(ownerless ? nullptr : this);
    m_hull->SetPosition(m_position);
    m_hull->SetOrientation(m_orientation);
}

void CRigidBody::SetBoxHull(float x, float y, float z, float mass, bool ownerless) {
    NewHull(ownerless);
    SetMass(mass);
    // Moments use the full side lengths: mass 3 with sides of 2 gives 3·8/3 = 8 about each axis.
    SetInertia(mass * (y * y + z * z) / 3.0f, mass * (x * x + z * z) / 3.0f, mass * (x * x + y * y) / 3.0f);
    UpdateWorldInverseInertia();
    m_hull->BuildBox(x, y, z);
}

void CRigidBody::SetCylinderHull(float height, float radius, float mass, unsigned int layers, unsigned int slices,
                                 bool ownerless) {
    NewHull(ownerless);
    SetMass(mass);
    // y is the cylinder axis: mass 2, height 2 and radius 1 give about 1.17 across and 1 about the
    // axis.
    const float across = mass * height * height / 12.0f + mass * radius * radius / 4.0f;
    SetInertia(across, mass * radius * radius / 2.0f, across);
    UpdateWorldInverseInertia();
    m_hull->BuildCylinder(height, radius, layers, slices);
}

void CRigidBody::SetTestPointHull(std::vector<common::CTriangle> triangles, float mass) {
    // Only the mass is set, the inertia keeps its earlier values, and this body is always the
    // hull's owner.
    NewHull(false);
    SetMass(mass);
    m_hull->BuildMesh(triangles);
}

} // namespace velm::phy
