// Build settings compiled into the game (set with CMake cache variables, see cmake/links.cmake).
#pragma once

namespace game::settings {

// The store's page of this game, where players rate it.
extern const char* const rate_us_url;
// The store's page listing the developer's games.
extern const char* const more_game_url;
// The game's privacy policy.
extern const char* const privacy_policy_url;

} // namespace game::settings
