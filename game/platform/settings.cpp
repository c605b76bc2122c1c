/*
 * Gives the three link constants their values from macros supplied by the build.
 */
#include "game/platform/settings.h"

namespace game::settings {

const char* const rate_us_url = DOLLROOM_RATE_US_URL;
const char* const more_game_url = DOLLROOM_MORE_GAME_URL;
const char* const privacy_policy_url = DOLLROOM_PRIVACY_POLICY_URL;

} // namespace game::settings
