/*
 * Lays an alternative look over a round's fighters and can restore the scene's own. Bind records
 * the colours it finds, and Update compares the wanted state with applied_, so PutOn and TakeOff
 * run on a change while Follow moves the tags on each call with the look on. Rings and tags are
 * created when first put on and afterwards switched on and off. Fighters, labels and meshes are
 * tested before use because they can go away while an entry remains.
 */
#include "screens/FighterMarks.h"

#include <string>

#include "fighters/Character.h"
#include "fighters/Player.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectUtility.h"
#include "screens/GameplayScreen.h"

namespace ps {

namespace {
constexpr float kTagHeight = 2.7f;  // [m] over a fighter's feet: above its charge disc (2.4 m)
constexpr Color kEdge{0.03f, 0.03f, 0.05f, 1.0f};     // the ring's rim, dark against any colour
constexpr Color kTagBack{0.04f, 0.05f, 0.1f, 0.72f};  // the tag's strip, as the HUD's
}  // namespace

void FighterMarks::Bind(std::span<Character* const> fighters, std::span<Label* const> rowNames) {
    // The old look comes off before the entries are dropped, so the loop below reads the scene's
    // colours. Left on, palette colours would be stored as the ones to restore.
    for (Entry& e : entries_) TakeOff(e);
    entries_.clear();
    applied_ = false;
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        Character* fighter = fighters[i];
        if (!fighter) continue;
        Entry e;
        e.fighter = fighter;
        e.rowName = i < rowNames.size() ? rowNames[i] : nullptr;
        if (const Label* name = e.rowName.get()) e.rowColour = name->color;
        // The palette repeats after six: index 7 takes colour 1. The index counts null fighters
        // too, which keeps colours lined up with the rows.
        e.colour = kPalette[i % kPalette.size()];
        e.recolour = !fighter->object().GetComponent<Player>();
        for (const char* part : kBodyParts)
            if (const SceneObject* o = fighter->object().FindChild(part))
                if (auto* mesh = o->GetComponent<MeshRenderer>()) e.body.emplace_back(mesh, mesh->color);
        entries_.push_back(std::move(e));
    }
}

void FighterMarks::Update(GameplayScreen& hud, bool on) {
    if (on != applied_) {
        for (Entry& e : entries_) on ? PutOn(hud, e) : TakeOff(e);
        applied_ = on;
    }
    if (on)
        for (Entry& e : entries_) Follow(hud, e);
}

void FighterMarks::PutOn(GameplayScreen& hud, Entry& e) {
    Character* fighter = e.fighter.get();
    if (!fighter) return;
    if (e.recolour) {
        for (auto& [mesh, colour] : e.body)
            if (MeshRenderer* m = mesh.get()) m->color = e.colour;
        if (Label* name = e.rowName.get()) name->color = e.colour;
    }
    Engine& engine = hud.engine();
    if (!e.ring) {
        // A disc in the fighter's colour on a slightly wider dark one, a hair above the floor.
        SceneObject& ring = engine.CreateObject("PaletteRing", &fighter->object());
        ring.SetLocalPosition(Vec3(0.0f, 0.02f, 0.0f));
        ring.SetLocalScale(Vec3(1.3f, 0.01f, 1.3f));
        auto& rim = ring.AddComponent<MeshRenderer>();
        rim.mesh = MeshKind::Cylinder, rim.color = kEdge, rim.castShadows = false;
        SceneObject& fill = engine.CreateObject("Fill", &ring);
        // Offsets here are scaled by the parent ring: 0.5 becomes 0.5 * 0.01 = 0.005 up, and the
        // width becomes 0.8 * 1.3 = 1.04 against the rim's 1.3, so a dark edge stays visible. The
        // 1.5 makes the fill thicker than the rim, which puts its top face above the rim's.
        fill.SetLocalPosition(Vec3(0.0f, 0.5f, 0.0f));
        fill.SetLocalScale(Vec3(0.8f, 1.5f, 0.8f));
        auto& disc = fill.AddComponent<MeshRenderer>();
        disc.mesh = MeshKind::Cylinder, disc.color = e.colour, disc.castShadows = false;
        e.ring = &ring;
    }
    e.ring->SetActive(true);
    if (!e.tag) {
        // First under the HUD, so every other HUD element draws over a tag passing below it.
        SceneObject& tag = engine.CreateObject("Tag " + fighter->object().name(), &hud.object());
        tag.SetSiblingIndex(0);
        auto& rect = tag.AddComponent<RectTransform>();
        rect.pivot = Vec2(0.5f, 0.0f);
        rect.sizeDelta = Vec2(300.0f, 60.0f);
        auto& back = tag.AddComponent<Image>();
        back.color = kTagBack, back.cornerRadius = 30.0f, back.raycastTarget = false;
        auto& label = tag.AddComponent<Label>();
        label.fontSize = 36.0f, label.bold = true, label.alignment = UiAlignment::MiddleCenter;
        label.color = e.colour;
        e.tag = &rect;
    }
    // Sets the tag's place and visibility at once; TakeOff left a reused tag inactive, and Follow
    // is what turns it on again.
    Follow(hud, e);
}

// Also runs from Bind on entries that may never have had the look; it then writes back the stored
// colours and finds no ring or tag.
void FighterMarks::TakeOff(Entry& e) {
    if (e.recolour) {
        for (auto& [mesh, colour] : e.body)
            if (MeshRenderer* m = mesh.get()) m->color = colour;
        if (Label* name = e.rowName.get()) name->color = e.rowColour;
    }
    if (SceneObject* ring = e.ring.get()) ring->SetActive(false);
    if (RectTransform* tag = e.tag.get()) tag->object().SetActive(false);
}

// The tag stands over the fighter's head on screen; hidden while the fighter is away or behind
// the camera.
void FighterMarks::Follow(GameplayScreen& hud, Entry& e) {
    RectTransform* tag = e.tag.get();
    if (!tag) return;
    const Character* fighter = e.fighter.get();
    const Camera* camera = Camera::Main(hud.engine());
    bool shown = fighter && camera && fighter->object().activeInHierarchy();
    if (shown) {
        const Vec3 screen = camera->WorldToScreenPoint(fighter->object().position() + Vec3(0.0f, kTagHeight, 0.0f));
        Vec3 at;
        shown = screen.z > 0.0f && ScreenPointToWorldPointInRectangle(*tag, Vec2(screen.x, screen.y), nullptr, at);
        if (shown) tag->SetPosition(at);
    }
    if (tag->object().activeSelf() != shown) tag->object().SetActive(shown);
    if (auto* label = tag->GetComponent<Label>()) {
        const Label* name = e.rowName.get();
        // Falls back from the row's name to the fighter's object name, and with the fighter gone
        // too the tag keeps its present text.
        const std::string& text = name && !name->text.empty() ? name->text : fighter ? fighter->object().name() : label->text;
        if (label->text != text) label->text = text;
    }
}

}  // namespace ps
