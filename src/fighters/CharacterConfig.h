// Tuning assets of a fighter (JSON under assets/configs/): {"type": "PlayerConfig" | "AiConfig",
// "_moveSpeed": ..., ...}. Values are checked at load: every value is a number from 0 to its
// limit (speeds 10000 m/s, turning 100000 deg/s, amounts 1e6, the duration an hour, the animation
// multiplier 100; see docs/data-files.md).
#pragma once

#include <memory>
#include <string>

#include <tl/expected.hpp>

#include "platform/registry/FieldInfo.h"

namespace ps {

class CharacterConfig {
public:
    virtual ~CharacterConfig() = default;

    float MoveSpeed() const { return _moveSpeed; }
    float RotateSpeed() const { return _rotateSpeed; }
    float ScorePerEnemy() const { return _scorePerEnemy; }
    float UltimatePerEnemy() const { return _ultimatePerEnemy; }
    float UltimateDuration() const { return _ultimateDuration; }
    float AnimSpeedMultiplier() const { return _animSpeedMultiplier; }

    float _moveSpeed = 0.0f;
    float _rotateSpeed = 0.0f;
    float _scorePerEnemy = 0.0f;
    float _ultimatePerEnemy = 0.0f;
    float _ultimateDuration = 0.0f;
    float _animSpeedMultiplier = 1.0f;

    // Loads an AiConfig or a PlayerConfig, as the file's "type" says.
    static tl::expected<std::shared_ptr<const CharacterConfig>, std::string> Load(const Json& json,
                                                                                const std::string& label);
};

class AiConfig : public CharacterConfig {};

class PlayerConfig : public CharacterConfig {
public:
    float MaxVelocityChange() const { return _maxVelocityChange; }
    float _maxVelocityChange = 0.0f;
};

}  // namespace ps
