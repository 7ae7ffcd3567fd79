#include "fighters/CharacterConfig.h"

#include <cmath>

namespace ps {

namespace {
std::string ReadValue(const Json& json, const char* key, float& out) {
    const auto it = json.find(key);
    if (it == json.end()) return std::string(key) + ": missing";
    if (!it->is_number()) return std::string(key) + ": expected a number";
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < 0.0) return std::string(key) + ": must be a number >= 0, found " + it->dump();
    out = static_cast<float>(v);
    return {};
}
}  // namespace

tl::expected<std::shared_ptr<const CharacterConfig>, std::string> CharacterConfig::Load(
    const Json& json, const std::string& label) {
    auto fail = [&](const std::string& m) { return tl::unexpected(label + ": " + m); };
    if (!json.is_object()) return fail("expected an object");
    const std::string type = json.value("type", "");
    std::shared_ptr<CharacterConfig> config;
    std::vector<const char*> keys = {"_moveSpeed", "_rotateSpeed", "_scorePerEnemy", "_ultimatePerEnemy",
                                     "_ultimateDuration", "_animSpeedMultiplier"};
    if (type == "PlayerConfig") {
        config = std::make_shared<PlayerConfig>();
        keys.push_back("_maxVelocityChange");
    } else if (type == "AiConfig") {
        config = std::make_shared<AiConfig>();
    } else {
        return fail("type: expected \"PlayerConfig\" or \"AiConfig\"");
    }
    for (const auto& [key, value] : json.items()) {
        if (key == "type" || key == "comment") continue;
        if (std::find_if(keys.begin(), keys.end(),
                         [&name = key](const char* k) { return name == k; }) == keys.end())
            return fail(key + ": unknown field");
    }
    float* slots[] = {&config->_moveSpeed, &config->_rotateSpeed, &config->_scorePerEnemy,
                      &config->_ultimatePerEnemy, &config->_ultimateDuration, &config->_animSpeedMultiplier};
    for (std::size_t i = 0; i < 6; ++i)
        if (auto e = ReadValue(json, keys[i], *slots[i]); !e.empty()) return fail(e);
    if (auto* player = dynamic_cast<PlayerConfig*>(config.get()))
        if (auto e = ReadValue(json, "_maxVelocityChange", player->_maxVelocityChange); !e.empty()) return fail(e);
    return std::shared_ptr<const CharacterConfig>(std::move(config));
}

}  // namespace ps
