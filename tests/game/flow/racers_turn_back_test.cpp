// Every character, knocked off its line while racing, turns back towards where its rider paddles by
// itself: a racer left slanted rides into the next boom at a slant, and its hull's corner can wedge
// there for good. The physics zeroes a spin under about 0.003 radians a second at every step, so a
// turning push too small for the racer's hull never turns it at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/world/racer_controller.h"
#include "game/world/racer_model.h"
#include "libs/common/math_util.h"
#include "running_game.h"

namespace {

using tktest::kCharacterNames;

TEST(RacersTurnBackTest, EveryCharacterKnockedOffItsLineTurnsBack) {
    tktest::CRunningGame run("null");
    ASSERT_TRUE(run.Started());
    kelvo::CTumboKelvoGame& game = run.Game();
    for (std::uint32_t type = 1; type <= 6; ++type) {
        ASSERT_TRUE(run.StartRacing(type)) << kCharacterNames[type];
        run.Step(60);
        auto* racer = dynamic_cast<kelvo::CRacerModel*>(game.GetLocalRacerModel());
        ASSERT_NE(racer, nullptr) << kCharacterNames[type];
        ASSERT_NE(racer->GetRacerController(), nullptr) << kCharacterNames[type];

        // A knock of 43 degrees about the vertical, past the 26 degrees a racer is let drift unturned.
        common::CQuaternion knock;
        knock.FromAxisAngle(common::CVector3(0.0f, 1.0f, 0.0f), 0.75f);
        const std::shared_ptr<velm::phy::CRigidBody>& body = racer->GetBody();
        body->SetOrientation(knock * body->GetOrientation());
        body->SetAngularVelocity(common::CVector3());
        // Within five seconds it faces within 28 degrees of the way its rider paddles (and may be
        // knocked again after that by the field around it).
        float facing = -1.0f;
        for (int frame = 0; frame < 300 && facing <= 0.88f; ++frame) {
            run.Step();
            facing = racer->GetHeading().Dot(racer->GetRacerController()->GetDesiredDirection());
        }
        EXPECT_GT(facing, 0.88f) << kCharacterNames[type] << " still faces "
                                 << common::RadToDeg(std::acos(std::clamp(facing, -1.0f, 1.0f)))
                                 << " degrees off its line";
        game.ResetRace();
    }
}

} // namespace
