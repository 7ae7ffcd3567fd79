// LayoutRebuilder: applies VerticalLayouts. ForceRebuild lays out one rectangle's subtree now
// (parents before children), for code that reads positions right after changing the content;
// RebuildAll does every active root canvas (the UI systems call it each frame). Main thread.
#pragma once

namespace ps {

class Engine;
class RectTransform;
class SceneObject;

class LayoutRebuilder {
public:
    static void ForceRebuild(RectTransform& rect);
    static void RebuildTree(SceneObject& root);
    static void RebuildAll(Engine& engine);
};

}  // namespace ps
