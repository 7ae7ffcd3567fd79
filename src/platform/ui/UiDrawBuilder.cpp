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

class Builder {
public:
    explicit Builder(UiDrawData& out) : out_(out) {}

    void Visit(SceneObject& object, const RectFrame& frame, UiGroup::State state) {
        for (const UiGroup* group : object.GetComponents<UiGroup>())
            if (group->enabled()) state = group->Combine(state);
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
    void EmitImage(const Image& image, const UiRect& rect, float scale,
                   const UiGroup::State& state) {
        Color color = image.color;
        if (const Button* button = image.GetComponent<Button>(); button && button->enabled())
            color *= button->CurrentTint();
        color.a *= state.alpha;
        if (!(color.a > 0.0f)) return;
        const float fill =
            std::isfinite(image.fillAmount) ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
        UiDrawCommand& cmd = out_.commands.emplace_back();
        const bool plain = image.sprite.empty() && fill >= 1.0f;
        cmd.kind = plain ? UiDrawCommand::Kind::Rect : UiDrawCommand::Kind::Image;
        cmd.rect = rect;
        cmd.color = color;
        cmd.cornerRadius = image.cornerRadius * scale;
        cmd.sprite = image.sprite;
        cmd.fillAmount = fill;
        cmd.fillMethod = image.fillMethod;
    }

    void EmitLabel(const Label& label, const UiRect& rect, float scale,
                   const UiGroup::State& state) {
        if (label.text.empty() || !(label.color.a * state.alpha > 0.0f)) return;
        UiDrawCommand& cmd = out_.commands.emplace_back();
        cmd.kind = UiDrawCommand::Kind::Text;
        cmd.rect = rect;
        cmd.color = label.color;
        cmd.color.a *= state.alpha;
        cmd.runs = label.Layout(rect, scale).runs;
        for (UiTextRun& run : cmd.runs) run.color.a *= state.alpha;
    }

    UiDrawData& out_;
};

}  // namespace

void BuildDrawData(Engine&, UiDrawData& out) {
    out.Clear();
    Builder builder(out);
    for (Canvas* canvas : Canvas::RootsInDrawOrder())
        builder.Visit(canvas->object(), canvas->RootFrame(), UiGroup::State{});
}

UiDrawData BuildDrawData(Engine& engine) {
    UiDrawData data;
    BuildDrawData(engine, data);
    return data;
}

}  // namespace ps
