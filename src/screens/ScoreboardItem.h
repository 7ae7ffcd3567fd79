// ScoreboardItem: one row of the HUD's scoreboard (rank, name and score labels) bound to one
// fighter. The rows are siblings under a vertical layout, so a row's sibling position is its
// place on screen; UpdateItem moves the row to its rank. No lifecycle work. Main thread only.
#pragma once

#include <cstdint>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/Label.h"

namespace ps {

class Character;

class ScoreboardItem : public Component {
public:
    Ref<Label> _order;      // rank, counted from 1
    Ref<Label> _name;       // the fighter's name; scene data, never written here
    Ref<Label> _score;      // the fighter's score
    Ref<Character> _owner;  // set by Init

    Character* Owner() const;

    // Binds the row: rank = its sibling position + 1, score "0".
    void Init(Character* owner);
    // Writes the score and rank `order` + 1, then moves the row to sibling position `order`.
    // `owner` is not used: the row keeps the fighter Init gave it.
    void UpdateItem(Character* owner, std::int32_t order, float value);

    static void Reflect(TypeBuilder<ScoreboardItem>& t) {
        t.Field("_order", &ScoreboardItem::_order);
        t.Field("_name", &ScoreboardItem::_name);
        t.Field("_score", &ScoreboardItem::_score);
    }
};

}  // namespace ps
