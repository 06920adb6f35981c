/*
 * Contains nothing but the WYR_NO_METHODS line that goes with MatchRope's WYR_CLASS.
 */
#include "minigames/matching/MatchRope.h"

WYR_NO_METHODS(MatchRope)
