/*
 * Writes one scoreboard row's labels and keeps its rank in step with its sibling position.
 */
#include "screens/ScoreboardItem.h"

#include <string>

#include "fighters/Character.h"
#include "platform/ui/Label.h"
#include "ui/FormatFloat.h"

namespace ps {

Character* ScoreboardItem::Owner() const {
    return _owner.get();
}

void ScoreboardItem::Init(Character* owner) {
    _owner = owner;
    // Sibling positions count from 0 and ranks from 1, so the first row shows "1".
    if (_order) _order->text = std::to_string(object().siblingIndex() + 1);
    if (_score) _score->text = FormatFloat(0.0f);
}

void ScoreboardItem::UpdateItem(Character* /*owner*/, std::int32_t order, float value) {
    if (_score) _score->text = FormatFloat(value);
    if (_order) _order->text = std::to_string(order + 1);
    object().SetSiblingIndex(order);
}

}  // namespace ps
