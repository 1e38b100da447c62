#pragma once
// The columns of the directions grid, shared by its drawing and its cell
// actions.

namespace tralcon::trends_columns {

// 0 name, 1 kind, 2..8 output slots, 9 red control, 10 green control, 11 lamp
// power, 12..16 the times of these signal states.
constexpr int kFirstSlotCol = 2;
constexpr int kLastSlotCol = 8;
constexpr int kRedControlCol = 9;
constexpr int kGreenControlCol = 10;
constexpr int kFirstTimeCol = 12;
constexpr int kTimeStates[5] = {2, 3, 4, 7, 8};

} // namespace tralcon::trends_columns
