// Helpers for the animation tests: build an animator from inline JSON and record what it
// reports, in order, as short strings ("enter:idle", "event:OnEvent").
#pragma once

#include "platform/animation/Animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ps::test {

inline std::shared_ptr<const AnimatorControllerAsset> ParseController(std::string_view text) {
    auto asset = AnimatorControllerAsset::Parse(text, "test.json");
    EXPECT_TRUE(asset.has_value()) << (asset ? "" : asset.error());
    if (!asset) return nullptr;
    return std::make_shared<const AnimatorControllerAsset>(std::move(*asset));
}

struct RecordingListener : AnimatorListener {
    std::vector<std::string> log;
    std::vector<std::vector<std::string>> behaviours;  // one entry per state entry
    std::function<void(std::string_view)> onEventHook;
    std::function<void(const StateInfo&)> onEnterHook;

    void onStateEntered(const StateInfo& s) override {
        log.push_back("enter:" + std::string(s.name));
        behaviours.emplace_back(s.behaviours.begin(), s.behaviours.end());
        if (onEnterHook) onEnterHook(s);
    }
    void onEvent(std::string_view op) override {
        log.push_back("event:" + std::string(op));
        if (onEventHook) onEventHook(op);
    }
    // Entries logged since the last call.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

}  // namespace ps::test
