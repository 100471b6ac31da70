// The shipped river as the tests read it: its water records' vertices, the ice floes a level places,
// read from its level file, and the booms they stand in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gfx/gfx_core.h"
#include "game/content/model_data.h"
#include "libs/common/vector3.h"

namespace tktest {

// The position of vertex `i` of a water record's grid, read from its engine vertices.
inline common::CVector3 WaterVertex(const kelvo::SModelData::SWaterData& water, std::uint32_t i) {
    float xyz[3];
    std::memcpy(xyz, water.m_vertices.data() + static_cast<std::size_t>(i) * velm::gfx::kVertexStride, sizeof xyz);
    return common::CVector3(xyz[0], xyz[1], xyz[2]);
}

// Every floe's place in the level file at `path`, in the file's order.
inline std::vector<common::CVector3> ShippedFloes(const std::string& path) {
    std::ifstream level(path);
    std::stringstream text;
    text << level.rdbuf();
    const std::string xml = text.str();
    const std::regex floe(
        R"(<Type>ice</Type>\s*<Pos>\s*<entry>TRUE</entry>\s*<x>([-0-9.e]+)</x>\s*<y>([-0-9.e]+)</y>\s*<z>([-0-9.e]+)</z>)");
    std::vector<common::CVector3> found;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), floe); it != std::sregex_iterator(); ++it) {
        found.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]));
    }
    return found;
}

// The booms: the floes in runs down the river, each run's floes within a few metres of the next
// one's, upstream first.
inline std::vector<std::vector<common::CVector3>> BoomRuns(std::vector<common::CVector3> floes) {
    std::sort(floes.begin(), floes.end(),
              [](const common::CVector3& a, const common::CVector3& b) { return a.z > b.z; });
    std::vector<std::vector<common::CVector3>> booms;
    for (const common::CVector3& f : floes) {
        if (booms.empty() || booms.back().back().z - f.z > 3.0f) {
            booms.emplace_back();
        }
        booms.back().push_back(f);
    }
    return booms;
}

} // namespace tktest
