#include "platform/ui/UiDrawBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGroup.h"

namespace ps {

namespace {

// The commands of the last build are written over in place: their sprite names and text runs
// keep their storage, so a frame that draws what the last one drew allocates nothing.
class Builder {
public:
    explicit Builder(UiDrawData& out) : out_(out) {}
    // Drops the commands last frame had beyond this one's.
    void Finish() { out_.commands.resize(used_); }

    void Visit(SceneObject& object, const RectFrame& frame, UiGroup::State state) {
        for (const auto& component : object.components())
            if (const auto* group = dynamic_cast<const UiGroup*>(component.get());
                group && group->enabled() && !group->IsDestroyed())
                state = group->Combine(state);
        const UiRect rect = frame.ToWindow();
        const float scale = std::abs(frame.scale.y);
        for (const auto& component : object.components()) {
            const Component* c = component.get();
            if (!c->enabled() || c->IsDestroyed()) continue;
            if (const auto* image = dynamic_cast<const Image*>(c))
                EmitImage(*image, rect, scale, state);
        }
        for (const auto& component : object.components()) {
            const Component* c = component.get();
            if (!c->enabled() || c->IsDestroyed()) continue;
            if (const auto* label = dynamic_cast<const Label*>(c))
                EmitLabel(*label, rect, scale, state);
        }
        for (SceneObject* child : object.children()) {
            if (!child->activeInHierarchy() || child->IsDestroyed()) continue;
            const RectTransform* childRect = child->GetComponent<RectTransform>();
            Visit(*child, childRect ? childRect->ChildFrame(frame) : frame, state);
        }
    }

private:
    // The next command, every field but the runs as a new one has it (the sprite name keeps its
    // storage). The runs are left for the caller: assigning over them keeps their strings'
    // storage, where clearing them first would free it.
    UiDrawCommand& Next(UiDrawCommand::Kind kind, const UiRect& rect, const Color& color) {
        if (used_ == out_.commands.size()) out_.commands.emplace_back();
        UiDrawCommand& cmd = out_.commands[used_++];
        cmd.kind = kind;
        cmd.rect = rect;
        cmd.color = color;
        cmd.cornerRadius = 0.0f;
        cmd.sprite.clear();
        cmd.fillAmount = 1.0f;
        cmd.fillMethod = UiFillMethod::Horizontal;
        cmd.clip = UiDrawCommand{}.clip;
        return cmd;
    }

    void EmitImage(const Image& image, const UiRect& rect, float scale,
                   const UiGroup::State& state) {
        Color color = image.color;
        if (const Button* button = image.GetComponent<Button>(); button && button->enabled())
            color *= button->CurrentTint();
        color.a *= state.alpha;
        if (!(color.a > 0.0f)) return;
        const float fill =
            std::isfinite(image.fillAmount) ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
        const bool plain = image.sprite.empty() && fill >= 1.0f;
        UiDrawCommand& cmd =
            Next(plain ? UiDrawCommand::Kind::Rect : UiDrawCommand::Kind::Image, rect, color);
        cmd.runs.clear();
        cmd.cornerRadius = image.cornerRadius * scale;
        cmd.sprite.assign(image.sprite);
        cmd.fillAmount = fill;
        cmd.fillMethod = image.fillMethod;
    }

    void EmitLabel(const Label& label, const UiRect& rect, float scale,
                   const UiGroup::State& state) {
        if (label.text.empty() || !(label.color.a * state.alpha > 0.0f)) return;
        Color color = label.color;
        color.a *= state.alpha;
        UiDrawCommand& cmd = Next(UiDrawCommand::Kind::Text, rect, color);
        const TextBlock& block = label.Layout(rect, scale);
        cmd.runs.assign(block.runs.begin(), block.runs.end());
        for (UiTextRun& run : cmd.runs) run.color.a *= state.alpha;
    }

    UiDrawData& out_;
    std::size_t used_ = 0;
};

}  // namespace

void BuildDrawData(Engine&, UiDrawData& out) {
    Builder builder(out);
    Canvas::ForEachRootInDrawOrder([&](Canvas& canvas) {
        builder.Visit(canvas.object(), canvas.RootFrame(), UiGroup::State{});
    });
    builder.Finish();
}

UiDrawData BuildDrawData(Engine& engine) {
    UiDrawData data;
    BuildDrawData(engine, data);
    return data;
}

}  // namespace ps
