// The shipped river against the shipped booms of floes: the first track's water, read from its grid
// files, flowing at the game's river speed, and every floe the first track places, with a racer
// built from the shipped data paddling straight down the valley into a boom wherever it meets it,
// head on into a floe or off its middle, on the bank's side of the boom or near its open end. The
// river carries it along the boom and round its end: it is never held there more than a few
// seconds, and soon past the boom. Where a wing of floes leads the bank's edge into a boom, the
// two make one run and a racer meeting the wing is carried the whole way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/object_id.h"
#include "engine/phy/buoyancy_force.h"
#include "engine/phy/collision_hull.h"
#include "engine/phy/ext_force_cntrl.h"
#include "engine/phy/physics_world.h"
#include "engine/phy/rigid_body.h"
#include "engine/phy/water_field.h"
#include "game/content/instance_readers.h"
#include "game/content/object_type.h"
#include "game/events/creation_events.h"
#include "game/flow/tumbo_kelvo_game.h"
#include "level_fixture.h"
#include "libs/common/xml_reader.h"
#include "river_racer.h"
#include "shipped_river.h"

namespace {

using common::CVector3;

// The game's river (Scripts/StartGame.LUA) and the monkey's paddle at the back of the field (top
// speed 14 m/s times the rubber band's 1.1, closing the gap at 0.6 a second).
constexpr float kRiverSpeed = 10.0f;
constexpr float kRiverDensity = 2.0f * 70.0f / (1.2f * 1.0f * 2.0f * 1.331f);
constexpr float kPaddle = 14.0f * 1.1f;
constexpr float kAccel = 0.6f;
constexpr float kFrame = 1.0f / 60.0f;
// Metres across from the centreline where the bank's slope rises out of the water.
constexpr float kBankFoot = 15.05f;

class CourseBoomsTest : public tktest::CShippedGameTest {
protected:
    void SetUp() override {
        tktest::CShippedGameTest::SetUp();
        velm::phy::SetRiverDensity(kRiverDensity);
        velm::phy::SetRiverSpeed(kRiverSpeed);
        // The river as the level loads it: each water record with its grid file.
        for (int segment = 20; segment < 28; ++segment) {
            common::CXmlReader reader;
            reader.Load("../../../../data/files/xmlfiles/River" + std::to_string(segment) + ".xml");
            reader.Enter("InstanceData");
            std::unique_ptr<kelvo::SModelData::SWaterData> water;
            kelvo::ReadWaterData(reader, water);
            ASSERT_NE(water, nullptr) << "River" << segment;
            // The water's middle column of vertices follows the river's centreline.
            const auto columns = static_cast<std::uint32_t>(water->m_vertPerRow);
            for (std::uint32_t v = columns / 2; v < water->m_vertexCount; v += columns) {
                m_centreline.push_back(tktest::WaterVertex(*water, v));
            }
            m_world.AddWaterField(static_cast<std::uint32_t>(segment),
                                  std::make_shared<velm::phy::CWaterField>(water->m_cells));
        }
        // Every floe of the first track, where the level places it.
        m_floes = tktest::ShippedFloes("../../../../data/files/xmlfiles/race_track1.xml");
        for (const CVector3& at : m_floes) {
            const std::uint32_t id = velm::NewObjectID();
            velm::TriggerEvent(kelvo::CCreateEnvObjEvt("IceModelData", id, 1, 0, kelvo::OBJECT_ENVIRONMENT, &at, 0));
            m_world.AddBody(id, Model(id)->GetBody());
        }
    }
    void TearDown() override {
        velm::phy::SetRiverSpeed(0.0f);
        tktest::CShippedGameTest::TearDown();
    }

    // The monkey as the race builds it, floating on the river and paddling straight down the
    // valley, never steering.
    velm::phy::CRigidBody& Racer(const CVector3& at, std::uint32_t& id) {
        id = tktest::AddFloatingMonkey(*m_game, m_world, at);
        velm::phy::CRigidBody& body = *Model(id)->GetBody();
        auto* thrust = static_cast<velm::phy::ThrustForce*>(body.GetForceCntrl(velm::phy::kThrustForceName).get());
        thrust->SetDirection(CVector3(0.0f, 0.0f, -1.0f));
        thrust->SetMagnitude(kPaddle);
        thrust->SetScale(kAccel);
        return body;
    }

    // How far across the river from its centreline a floe stands.
    float Across(const CVector3& floe) const {
        const auto nearest =
            std::min_element(m_centreline.begin(), m_centreline.end(), [&floe](const CVector3& a, const CVector3& b) {
                return std::fabs(a.z - floe.z) < std::fabs(b.z - floe.z);
            });
        return std::fabs(floe.x - nearest->x);
    }

    velm::phy::CPhysicsWorld m_world;
    std::vector<CVector3> m_floes;
    std::vector<CVector3> m_centreline;
};

TEST_F(CourseBoomsTest, ARacerPaddlingStraightIntoABoomIsCarriedAlongItAndPastItWithoutBeingHeld) {
    const std::vector<std::vector<CVector3>> booms = tktest::BoomRuns(m_floes);
    ASSERT_GE(booms.size(), 6u) << m_floes.size() << " floes";
    // Three booms of each hand, each met at its bank's end, its middle and its open end, head on
    // into a floe and half a metre off either side of it.
    for (std::size_t b :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, booms.size() - 2, booms.size() - 1}) {
        const std::vector<CVector3>& boom = booms[b];
        const float below = boom.back().z - 3.0f;
        // Soon past it: a few seconds to reach the run and round its end, and along it at 3 m/s or
        // more. The final bend's run, its boom with the wing that leads the bank's edge into it, is
        // twice as long as a reach's boom.
        float length = 0.0f;
        for (std::size_t f = 1; f < boom.size(); ++f) {
            length += (boom[f] - boom[f - 1]).Length();
        }
        const float allowed = 6.0f + length / 3.0f;
        // The run goes on up the bank's slope, where no racer floats: its bank's end in the water
        // is the first floe at the bank's foot, kBankFoot across, or nearer the middle.
        std::size_t foot = 0;
        while (foot + 1 < boom.size() && Across(boom[foot]) > kBankFoot) {
            ++foot;
        }
        ASSERT_LT(foot + 2, boom.size()) << "boom " << b << " stands on the bank";
        for (std::size_t f : {foot + 1, boom.size() / 2, boom.size() - 1}) {
            for (float off : {-0.5f, 0.0f, 0.5f}) {
                SCOPED_TRACE("boom " + std::to_string(b) + " floe " + std::to_string(f) + " off " +
                             std::to_string(off));
                const CVector3 start = boom[f] + CVector3(off, 0.3f, 10.0f);
                std::uint32_t id = 0;
                velm::phy::CRigidBody& racer = Racer(start, id);
                // Held: touching the boom while gaining less than a metre down the river.
                float heldSince = -1.0f;
                float longest = 0.0f;
                float mark = racer.GetPosition().z;
                float t = 0.0f;
                for (; t < allowed && racer.GetPosition().z >= below; t += kFrame) {
                    m_world.Update(kFrame);
                    const bool touching = !racer.GetHull()->GetContactIndices().empty();
                    if (touching && heldSince < 0.0f) {
                        heldSince = t;
                        mark = racer.GetPosition().z;
                    }
                    if (heldSince >= 0.0f && (!touching || racer.GetPosition().z < mark - 1.0f)) {
                        heldSince = -1.0f;
                    }
                    if (heldSince >= 0.0f) {
                        longest = std::max(longest, t - heldSince);
                    }
                }
                EXPECT_LT(longest, 4.0f) << "held against the boom";
                EXPECT_LT(racer.GetPosition().z, below)
                    << "still above the boom after " << t << " s, at x " << racer.GetPosition().x;
                m_world.RemoveObject(id);
            }
        }
    }
}

} // namespace
